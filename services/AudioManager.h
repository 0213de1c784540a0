#pragma once
#include <deque>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "frame/Singleton.h"

namespace engine {
class AudioSource;
struct AudioClip;
}  // namespace engine

namespace services {

// Plays sound through the two audio sources of the root object (0: looping, 1: effects) and
// holds the player's switches. The switches live in memory only: every start has them all on.
class AudioManager : public frame::Singleton<AudioManager> {
  friend class frame::Singleton<AudioManager>;

 public:
  std::vector<engine::Ref<engine::AudioSource>> audioSource;
  bool playEffectMusic = true;
  bool playBGMusic = true;
  bool playVibrate = true;

  void InitAudioSource(const std::vector<engine::AudioSource*>& source);
  void PlayBGMusic(const engine::AudioClip* audioClip);
  void PlayEffectMusic(const engine::AudioClip* audioClip);
  void CloseBGMusic();
  void OpenBGMusic();
  void CloseOrOpenBGMusic();
  void CloseOrOpenEffectMusic() { playEffectMusic = !playEffectMusic; }
  bool IsEffectOpen() const { return playEffectMusic; }
  void OpenOrCloseVibrate() { playVibrate = !playVibrate; }
  bool IsVibrateOpen() const { return playVibrate; }

  // {"bg":clip|null,"effects":[clips played, in order],"effectOn","bgOn","vibrateOn"}; clips by
  // name ("merge"). The effect list keeps the latest kMaxEffects.
  nlohmann::json DumpAudio() const;
  const std::deque<std::string>& EffectsPlayed() const { return mEffects; }
  void ClearEffectsPlayed() { mEffects.clear(); }
  static constexpr size_t kMaxEffects = 4096;

  // "AudioClip/merge.wav" -> "merge"
  static std::string ClipName(const std::string& clipPath);

 private:
  AudioManager() = default;
  engine::AudioSource* Source(size_t i) const;
  std::deque<std::string> mEffects;
};

// The driver's `dump audio`.
nlohmann::json DumpAudio();

}  // namespace services
