#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/Audio.h"

struct Mix_Chunk;

namespace quorbit {

// SDL2_mixer behind the engine's audio channels. Each engine channel owns a group of mixer
// channels: the first plays the source's own clip (Play, looping or not), the others take
// overlapping one-shots, so an effect never cuts the music or another effect short.
class MixerAudio : public engine::AudioBackend {
 public:
  static constexpr int kChannelsPerSource = 4;

  ~MixerAudio() override;
  // Opens the audio device (44.1 kHz stereo). False with the reason when there is none.
  bool Open(const std::string& assetsDir, std::string* error);
  void Close();
  bool IsOpen() const { return mOpen; }

  void Play(int channel, const std::string& clipPath, bool loop, float volume) override;
  void PlayOneShot(int channel, const std::string& clipPath, float volume) override;
  void Stop(int channel) override;
  void SetMute(int channel, bool mute) override;

 private:
  Mix_Chunk* Clip(const std::string& clipPath);
  bool EnsureChannels(int channel);
  void ApplyVolume(int mixerChannel);

  bool mOpen = false;
  std::string mAssets;
  std::map<std::string, Mix_Chunk*> mClips;    // nullptr = missing, already reported
  std::vector<float> mVolume;                  // per mixer channel
  std::vector<bool> mMuted;                    // per engine channel
  std::vector<unsigned long long> mStartedAt;  // per mixer channel: play order, to find the oldest
  unsigned long long mPlays = 0;
};

}  // namespace quorbit
