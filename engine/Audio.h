#pragma once
#include <string>
#include <vector>

namespace engine {

// Where sound goes. Channels are opened by audio sources in creation order; the game uses
// two: looping music and one-shot effects.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  // clipPath is relative to Resources/, with extension ("AudioClip/merge.wav").
  virtual void Play(int channel, const std::string& clipPath, bool loop, float volume) = 0;
  virtual void PlayOneShot(int channel, const std::string& clipPath, float volume) = 0;
  virtual void Stop(int channel) = 0;
  virtual void SetMute(int channel, bool mute) = 0;
};

// Plays nothing and remembers what it was asked to play.
class NullAudioBackend : public AudioBackend {
 public:
  struct Played {
    int channel;
    std::string clip;
    bool loop;
  };
  void Play(int channel, const std::string& clipPath, bool loop, float) override {
    played.push_back({channel, clipPath, loop});
  }
  void PlayOneShot(int channel, const std::string& clipPath, float) override {
    played.push_back({channel, clipPath, false});
  }
  void Stop(int) override {}
  void SetMute(int, bool) override {}
  std::vector<Played> played;
};

}  // namespace engine
