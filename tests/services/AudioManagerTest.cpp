/*
 * Plays clips through the audio manager on a backend that records the requests, then compares the
 * recorded channel, clip and loop flag with the manager's own JSON dump. The fixture hands two
 * sources to the one shared manager and resets the switches and the effect list, because both
 * outlive a single test. Tests flip switches or play clips and then read both views, so a request
 * that is refused must be missing from the backend and from the dump. The closing test needs no
 * fixture and checks how a clip name is cut out of a path.
 */
#include <gtest/gtest.h>

#include "ServiceTestSupport.h"
#include "engine/Drawables.h"
#include "engine/Resources.h"
#include "services/AudioManager.h"

using services::AudioManager;

namespace {

// The root object with its two sources (music first, effects second) on a recording backend.
class AudioManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetAudio(&backend);
    root = engine.CreateObject("GameManager");
    music = root->AddComponent<engine::AudioSource>();
    effects = root->AddComponent<engine::AudioSource>();
    audio = AudioManager::Instance();
    // One process, one manager: start every test as a fresh start would.
    audio->playEffectMusic = audio->playBGMusic = audio->playVibrate = true;
    audio->ClearEffectsPlayed();
    // Position in the list decides the role: the first source plays background music and the
    // second plays effects. Swapping them would send clips to the wrong channel and break the
    // channel checks below.
    audio->InitAudioSource({music, effects});
    // The backend records the file with its extension, while the dump shows the bare name, so this
    // clip appears as "AudioClip/merge.wav" in one and "merge" in the other.
    merge.path = "AudioClip/merge";
    merge.file = "AudioClip/merge.wav";
    press.path = "AudioClip/buttonPress";
    press.file = "AudioClip/buttonPress.wav";
    countDown.path = "AudioClip/countDown";
    countDown.file = "AudioClip/countDown.wav";
  }

  // Returns copies in play order, so index 0 is the first request on the channel and a result
  // taken earlier does not grow when more clips are played.
  std::vector<engine::NullAudioBackend::Played> OnChannel(int channel) const {
    std::vector<engine::NullAudioBackend::Played> out;
    for (auto& p : backend.played)
      if (p.channel == channel) out.push_back(p);
    return out;
  }

  engine::Engine engine;
  engine::NullAudioBackend backend;
  engine::GameObject* root = nullptr;
  engine::AudioSource* music = nullptr;
  engine::AudioSource* effects = nullptr;
  AudioManager* audio = nullptr;
  engine::AudioClip merge, press, countDown;
};

TEST_F(AudioManagerTest, EffectsSwitchedOffPlayNothingUntilSwitchedOn) {
  audio->CloseOrOpenEffectMusic();
  EXPECT_FALSE(audio->IsEffectOpen());
  audio->PlayEffectMusic(&press);
  EXPECT_TRUE(backend.played.empty());
  EXPECT_TRUE(audio->DumpAudio()["effects"].empty());

  audio->CloseOrOpenEffectMusic();
  EXPECT_TRUE(audio->IsEffectOpen());
  audio->PlayEffectMusic(&press);
  // One entry, not two: the effect requested while the switch was off was dropped, not queued for
  // later.
  ASSERT_EQ(backend.played.size(), 1u);
  EXPECT_EQ(backend.played[0].channel, effects->Channel());
  EXPECT_EQ(backend.played[0].clip, "AudioClip/buttonPress.wav");
  EXPECT_FALSE(backend.played[0].loop);
}

TEST_F(AudioManagerTest, EffectsOverlapOnTheEffectSourceAndAreListedInOrder) {
  audio->PlayEffectMusic(&merge);
  audio->PlayEffectMusic(&press);
  audio->PlayEffectMusic(&merge);
  EXPECT_EQ(OnChannel(effects->Channel()).size(), 3u);
  EXPECT_TRUE(OnChannel(music->Channel()).empty());
  // The list is a history and not a set, so the second "merge" is kept.
  EXPECT_EQ(audio->DumpAudio()["effects"], (nlohmann::json{"merge", "buttonPress", "merge"}));
}

TEST_F(AudioManagerTest, BackgroundWithTheSameClipIsNotRestartedAnotherSwitchesAtOnce) {
  audio->PlayBGMusic(&countDown);
  audio->PlayBGMusic(&countDown);
  auto first = OnChannel(music->Channel());
  // Two requests but one record, since the clip was already playing when the second came.
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first[0].loop);
  EXPECT_TRUE(music->IsPlaying());

  audio->PlayBGMusic(&merge);
  auto after = OnChannel(music->Channel());
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after[1].clip, "AudioClip/merge.wav");
  EXPECT_TRUE(after[1].loop);
  EXPECT_EQ(audio->DumpAudio()["bg"], "merge");
}

TEST_F(AudioManagerTest, StoppedBackgroundStartsAgainWithTheSameClip) {
  audio->PlayBGMusic(&countDown);
  audio->CloseBGMusic();
  EXPECT_FALSE(music->IsPlaying());
  // The dump names the background clip while it plays and gives null once it is stopped.
  EXPECT_TRUE(audio->DumpAudio()["bg"].is_null());
  audio->PlayBGMusic(&countDown);  // same clip but not playing: starts
  EXPECT_EQ(OnChannel(music->Channel()).size(), 2u);
  EXPECT_EQ(audio->DumpAudio()["bg"], "countDown");
}

TEST_F(AudioManagerTest, BackgroundSwitchTogglesPlaybackButPlayIgnoresIt) {
  audio->PlayBGMusic(&countDown);
  // One call both flips the flag and stops the music.
  audio->CloseOrOpenBGMusic();
  EXPECT_FALSE(audio->playBGMusic);
  EXPECT_FALSE(music->IsPlaying());
  // The background switch is not consulted by PlayBGMusic.
  audio->PlayBGMusic(&countDown);
  EXPECT_TRUE(music->IsPlaying());
  // Stopped by hand first, so that the music heard after the next toggle can come only from the
  // toggle itself, which resumes the clip set last.
  audio->CloseBGMusic();
  audio->CloseOrOpenBGMusic();
  EXPECT_TRUE(audio->playBGMusic);
  EXPECT_TRUE(music->IsPlaying());
  EXPECT_EQ(OnChannel(music->Channel()).back().clip, "AudioClip/countDown.wav");
}

TEST_F(AudioManagerTest, VibrationSwitchToggles) {
  EXPECT_TRUE(audio->IsVibrateOpen());
  audio->OpenOrCloseVibrate();
  EXPECT_FALSE(audio->IsVibrateOpen());
  EXPECT_EQ(audio->DumpAudio()["vibrateOn"], false);
  audio->OpenOrCloseVibrate();
  EXPECT_TRUE(audio->IsVibrateOpen());
}

TEST_F(AudioManagerTest, DumpReportsEverySwitch) {
  audio->CloseOrOpenEffectMusic();
  audio->OpenOrCloseVibrate();
  nlohmann::json d = audio->DumpAudio();
  EXPECT_TRUE(d["bg"].is_null());
  EXPECT_EQ(d["effectOn"], false);
  EXPECT_EQ(d["bgOn"], true);
  EXPECT_EQ(d["vibrateOn"], false);
  EXPECT_EQ(services::DumpAudio(), d);
}

TEST_F(AudioManagerTest, MissingClipOrSourcePlaysNothingAndDoesNotFail) {
  audio->PlayEffectMusic(nullptr);
  audio->PlayBGMusic(nullptr);
  EXPECT_TRUE(backend.played.empty());
  audio->InitAudioSource({music});  // no effect source
  audio->PlayEffectMusic(&merge);
  EXPECT_TRUE(OnChannel(effects->Channel()).empty());
  EXPECT_TRUE(audio->DumpAudio()["effects"].empty());
  // A source whose object is gone reads as missing.
  audio->InitAudioSource({music, effects});
  engine.Destroy(root);
  engine.Tick(1.0f / 60);
  audio->PlayEffectMusic(&merge);
  audio->PlayBGMusic(&countDown);
  // The record is empty from the start of the test, so this covers all five play calls above,
  // including those made after the object was destroyed.
  EXPECT_TRUE(backend.played.empty());
}

TEST(AudioClipNameTest, StripsFolderAndExtension) {
  // Folder and extension are each optional: the second path has no extension and the third has no
  // folder.
  EXPECT_EQ(AudioManager::ClipName("AudioClip/merge.wav"), "merge");
  EXPECT_EQ(AudioManager::ClipName("AudioClip/buttonPress"), "buttonPress");
  EXPECT_EQ(AudioManager::ClipName("countDown.ogg"), "countDown");
}

}  // namespace
