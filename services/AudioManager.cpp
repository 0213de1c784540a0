/*
 * Plays one background clip and one-shot effects on the sources handed over by InitAudioSource,
 * and records the effects' names for the dump. Source gives null for a missing source, so until
 * the sources are set the play calls do nothing. The vibration switch is only kept and reported
 * here; callers ask for it and act on it.
 */
#include "services/AudioManager.h"

#include "engine/Drawables.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace services {

void AudioManager::InitAudioSource(const std::vector<engine::AudioSource*>& source) {
  audioSource.clear();
  // A null entry keeps its place as an empty reference, so the music and effect indexes do not
  // shift.
  for (engine::AudioSource* s : source)
    audioSource.push_back(s ? s->SelfRef<engine::AudioSource>() : engine::Ref<engine::AudioSource>());
  if (audioSource.size() < 2)
    engine::Log::Warning("audio: the root has " + std::to_string(audioSource.size()) +
                         " audio sources; music and effects need two");
}

engine::AudioSource* AudioManager::Source(size_t i) const {
  return i < audioSource.size() ? audioSource[i].get() : nullptr;
}

void AudioManager::PlayBGMusic(const engine::AudioClip* audioClip) {
  engine::AudioSource* s = Source(0);
  if (!s || !audioClip) return;
  if (s->IsPlaying() && s->clip == audioClip->file) return;  // already looping this clip
  s->clip = audioClip->file;
  s->loop = true;
  s->Play();
}

void AudioManager::PlayEffectMusic(const engine::AudioClip* audioClip) {
  if (!playEffectMusic || !audioClip) return;
  engine::AudioSource* s = Source(1);
  if (!s) return;
  s->PlayOneShot(audioClip->file);
  // Reached only past the switch, clip and source checks, so the list names effects that were
  // handed to the source. Each call adds one name, so dropping one is enough: the 4097th push
  // removes the oldest and leaves 4096.
  mEffects.push_back(ClipName(audioClip->file));
  if (mEffects.size() > kMaxEffects) mEffects.pop_front();
}

void AudioManager::CloseBGMusic() {
  if (engine::AudioSource* s = Source(0)) s->Stop();
}

void AudioManager::OpenBGMusic() {
  if (engine::AudioSource* s = Source(0)) s->Play();
}

void AudioManager::CloseOrOpenBGMusic() {
  const bool wasOn = playBGMusic;
  playBGMusic = !playBGMusic;
  if (wasOn)
    CloseBGMusic();
  else
    OpenBGMusic();
}

std::string AudioManager::ClipName(const std::string& clipPath) {
  size_t slash = clipPath.rfind('/');
  std::string name = slash == std::string::npos ? clipPath : clipPath.substr(slash + 1);
  // Only the last extension goes, so "AudioClip/a.b.wav" gives "a.b". A name whose only dot comes
  // first, such as ".wav", is kept whole instead of becoming empty.
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

nlohmann::json AudioManager::DumpAudio() const {
  // Stays null unless the music source is playing and has a clip set.
  nlohmann::json bg = nullptr;
  if (engine::AudioSource* s = Source(0))
    if (s->IsPlaying() && !s->clip.empty()) bg = ClipName(s->clip);
  nlohmann::json effects = nlohmann::json::array();
  for (const std::string& e : mEffects) effects.push_back(e);
  return {{"bg", bg},
          {"effects", effects},
          {"effectOn", playEffectMusic},
          {"bgOn", playBGMusic},
          {"vibrateOn", playVibrate}};
}

nlohmann::json DumpAudio() {
  return AudioManager::Instance()->DumpAudio();
}

}  // namespace services
