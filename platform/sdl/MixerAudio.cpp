#include "platform/sdl/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <type_traits>

#include "engine/Log.h"
#include "platform/sdl/DynamicLibrary.h"

namespace quorbit {

namespace {

// SDL2_mixer and the codec libraries behind it (fourteen of them) are loaded only when a device
// is opened: a headless run never plays a sound, and loading them (and their set-up) took 8 ms.
struct MixerApi {
  decltype(&Mix_Init) Init = nullptr;
  decltype(&Mix_OpenAudio) OpenAudio = nullptr;
  decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
  decltype(&Mix_HaltChannel) HaltChannel = nullptr;
  decltype(&Mix_FreeChunk) FreeChunk = nullptr;
  decltype(&Mix_CloseAudio) CloseAudio = nullptr;
  decltype(&Mix_LoadWAV) LoadWAV = nullptr;
  decltype(&Mix_Volume) Volume = nullptr;
  decltype(&Mix_PlayChannel) PlayChannel = nullptr;
  decltype(&Mix_Playing) Playing = nullptr;
};

const MixerApi* Mixer(std::string* error) {
  static MixerApi api;
  static bool tried = false, ok = false;
  if (!tried) {
    tried = true;
#ifdef __EMSCRIPTEN__
    // Linked in: the browser loads no libraries.
    api = {Mix_Init,       Mix_OpenAudio, Mix_AllocateChannels, Mix_HaltChannel, Mix_FreeChunk,
           Mix_CloseAudio, Mix_LoadWAV,   Mix_Volume,           Mix_PlayChannel, Mix_Playing};
    ok = true;
#else
    void* lib = OpenFirstLibrary(
        {"libSDL2_mixer-2.0.so.0", "libSDL2_mixer.so", "libSDL2_mixer-2.0.0.dylib", "SDL2_mixer.dll"});
    auto load = [&](auto& fn, const char* name) { return LoadSymbol(lib, fn, name); };
    ok = lib && load(api.Init, "Mix_Init") && load(api.OpenAudio, "Mix_OpenAudio") &&
         load(api.AllocateChannels, "Mix_AllocateChannels") && load(api.HaltChannel, "Mix_HaltChannel") &&
         load(api.FreeChunk, "Mix_FreeChunk") && load(api.CloseAudio, "Mix_CloseAudio") &&
         load(api.LoadWAV, "Mix_LoadWAV") && load(api.Volume, "Mix_Volume") &&
         load(api.PlayChannel, "Mix_PlayChannel") && load(api.Playing, "Mix_Playing");
#endif
  }
  if (!ok && error) *error = std::string("SDL2_mixer could not be loaded: ") + SDL_GetError();
  return ok ? &api : nullptr;
}

// Only once a device is open, which needed the library.
const MixerApi& Api() {
  return *Mixer(nullptr);
}

}  // namespace

MixerAudio::~MixerAudio() {
  Close();
}

bool MixerAudio::Open(const std::string& assetsDir, std::string* error) {
  Close();
  mAssets = assetsDir;
  if (!Mixer(error)) return false;
  Api().Init(MIX_INIT_OGG);
  if (Api().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (error) *error = Mix_GetError();
    return false;
  }
  mOpen = true;
  Api().AllocateChannels(0);
  return true;
}

void MixerAudio::Close() {
  if (!mOpen) return;
  Api().HaltChannel(-1);
  for (auto& [path, chunk] : mClips)
    if (chunk) Api().FreeChunk(chunk);
  mClips.clear();
  mVolume.clear();
  mMuted.clear();
  mStartedAt.clear();
  Api().CloseAudio();
  mOpen = false;
}

Mix_Chunk* MixerAudio::Clip(const std::string& clipPath) {
  auto it = mClips.find(clipPath);
  if (it != mClips.end()) return it->second;
  std::string file = mAssets + "/Resources/" + clipPath;
  Mix_Chunk* chunk = Api().LoadWAV(file.c_str());
  if (!chunk) engine::Log::Warning("audio clip not loaded: " + file + " (" + Mix_GetError() + ")");
  mClips[clipPath] = chunk;
  return chunk;
}

bool MixerAudio::EnsureChannels(int channel) {
  if (!mOpen || channel < 0) return false;
  int need = (channel + 1) * kChannelsPerSource;
  if (static_cast<int>(mVolume.size()) < need) {
    Api().AllocateChannels(need);
    mVolume.resize(need, 1.0f);
    mMuted.resize(channel + 1, false);
    mStartedAt.resize(need, 0);
  }
  return true;
}

void MixerAudio::ApplyVolume(int mixerChannel) {
  int source = mixerChannel / kChannelsPerSource;
  float v = mMuted[source] ? 0.0f : std::clamp(mVolume[mixerChannel], 0.0f, 1.0f);
  Api().Volume(mixerChannel, static_cast<int>(v * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudio::Play(int channel, const std::string& clipPath, bool loop, float volume) {
  if (!EnsureChannels(channel)) return;
  Mix_Chunk* chunk = Clip(clipPath);
  int mc = channel * kChannelsPerSource;
  Api().HaltChannel(mc);
  if (!chunk) return;
  mVolume[mc] = volume;
  ApplyVolume(mc);
  Api().PlayChannel(mc, chunk, loop ? -1 : 0);
}

void MixerAudio::PlayOneShot(int channel, const std::string& clipPath, float volume) {
  if (!EnsureChannels(channel)) return;
  Mix_Chunk* chunk = Clip(clipPath);
  if (!chunk) return;
  int first = channel * kChannelsPerSource + 1, count = kChannelsPerSource - 1;
  int mc = -1;
  for (int i = 0; i < count && mc < 0; ++i)
    if (!Api().Playing(first + i)) mc = first + i;
  if (mc < 0) {
    // All busy: cut the one-shot that has been playing longest.
    mc = first;
    for (int i = 1; i < count; ++i)
      if (mStartedAt[first + i] < mStartedAt[mc]) mc = first + i;
    Api().HaltChannel(mc);
  }
  mVolume[mc] = volume;
  ApplyVolume(mc);
  mStartedAt[mc] = ++mPlays;
  Api().PlayChannel(mc, chunk, 0);
}

void MixerAudio::Stop(int channel) {
  if (!EnsureChannels(channel)) return;
  for (int i = 0; i < kChannelsPerSource; ++i) Api().HaltChannel(channel * kChannelsPerSource + i);
}

void MixerAudio::SetMute(int channel, bool mute) {
  if (!EnsureChannels(channel)) return;
  mMuted[channel] = mute;
  for (int i = 0; i < kChannelsPerSource; ++i) ApplyVolume(channel * kChannelsPerSource + i);
}

}  // namespace quorbit
