/*
 * Plays the engine's sounds through SDL_mixer, keeping volume, mute and play order beside the
 * mixer's own channels. Play, PlayOneShot, Stop and SetMute all pass through EnsureChannels first,
 * which refuses until Open has succeeded and then grows the mixer and the vectors on demand.
 * Chunks are loaded at first use and stay in mClips until Close frees them.
 */
#include "platform/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "engine/Log.h"

namespace quorbit {

MixerAudio::~MixerAudio() {
  Close();
}

bool MixerAudio::Open(const std::string& assetsDir, std::string* error) {
  Close();
  mAssets = assetsDir;
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    return false;
  }
  mOpen = true;
  // Starts with no channels, matching the empty vectors; EnsureChannels allocates both together.
  Mix_AllocateChannels(0);
  return true;
}

void MixerAudio::Close() {
  if (!mOpen) return;
  Mix_HaltChannel(-1);
  for (auto& [path, chunk] : mClips)
    if (chunk) Mix_FreeChunk(chunk);
  mClips.clear();
  mVolume.clear();
  mMuted.clear();
  mStartedAt.clear();
  Mix_CloseAudio();
  mOpen = false;
}

Mix_Chunk* MixerAudio::Clip(const std::string& clipPath) {
  auto it = mClips.find(clipPath);
  if (it != mClips.end()) return it->second;
  std::string file = mAssets + "/Resources/" + clipPath;
  Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
  if (!chunk) engine::Log::Warning("audio clip not loaded: " + file + " (" + Mix_GetError() + ")");
  // A null is stored too, so a missing file is warned about once and not looked for again.
  mClips[clipPath] = chunk;
  return chunk;
}

bool MixerAudio::EnsureChannels(int channel) {
  if (!mOpen || channel < 0) return false;
  // Channel 2 needs (2 + 1) * 4 = 12 mixer channels and owns 8 to 11.
  int need = (channel + 1) * kChannelsPerSource;
  if (static_cast<int>(mVolume.size()) < need) {
    Mix_AllocateChannels(need);
    mVolume.resize(need, 1.0f);
    mMuted.resize(channel + 1, false);
    mStartedAt.resize(need, 0);
  }
  return true;
}

void MixerAudio::ApplyVolume(int mixerChannel) {
  int source = mixerChannel / kChannelsPerSource;
  // Mute only overrides the stored volume, so unmuting brings the old one back.
  float v = mMuted[source] ? 0.0f : std::clamp(mVolume[mixerChannel], 0.0f, 1.0f);
  Mix_Volume(mixerChannel, static_cast<int>(v * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudio::Play(int channel, const std::string& clipPath, bool loop, float volume) {
  if (!EnsureChannels(channel)) return;
  Mix_Chunk* chunk = Clip(clipPath);
  int mc = channel * kChannelsPerSource;
  // Halting comes before the null test, so the previous clip stops even when the new one is
  // missing.
  Mix_HaltChannel(mc);
  if (!chunk) return;
  mVolume[mc] = volume;
  ApplyVolume(mc);
  Mix_PlayChannel(mc, chunk, loop ? -1 : 0);
}

void MixerAudio::PlayOneShot(int channel, const std::string& clipPath, float volume) {
  if (!EnsureChannels(channel)) return;
  Mix_Chunk* chunk = Clip(clipPath);
  if (!chunk) return;
  // For channel 2 the one-shots use 9 to 11; 8 stays with Play.
  int first = channel * kChannelsPerSource + 1, count = kChannelsPerSource - 1;
  int mc = -1;
  for (int i = 0; i < count && mc < 0; ++i)
    if (!Mix_Playing(first + i)) mc = first + i;
  if (mc < 0) {
    // All busy: cut the one-shot that has been playing longest.
    mc = first;
    for (int i = 1; i < count; ++i)
      if (mStartedAt[first + i] < mStartedAt[mc]) mc = first + i;
    Mix_HaltChannel(mc);
  }
  mVolume[mc] = volume;
  ApplyVolume(mc);
  mStartedAt[mc] = ++mPlays;
  Mix_PlayChannel(mc, chunk, 0);
}

void MixerAudio::Stop(int channel) {
  if (!EnsureChannels(channel)) return;
  for (int i = 0; i < kChannelsPerSource; ++i) Mix_HaltChannel(channel * kChannelsPerSource + i);
}

void MixerAudio::SetMute(int channel, bool mute) {
  if (!EnsureChannels(channel)) return;
  mMuted[channel] = mute;
  for (int i = 0; i < kChannelsPerSource; ++i) ApplyVolume(channel * kChannelsPerSource + i);
}

}  // namespace quorbit
