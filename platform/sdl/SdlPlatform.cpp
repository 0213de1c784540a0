#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <cmath>
#include <csignal>
#include <cstring>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/sdl/PngWriter.h"

namespace quorbit {

namespace {

// Set from the signal handler, read by the main loop: the quit then runs like a window close,
// so the game gets its quit notification and saves.
std::atomic<bool> gQuitSignal{false};
static_assert(std::atomic<bool>::is_always_lock_free);
struct sigaction gOldInt, gOldTerm;
int gHandlersInstalled = 0;

void OnQuitSignal(int) {
  gQuitSignal.store(true);
}

void InstallSignalHandlers() {
  if (gHandlersInstalled++ > 0) return;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnQuitSignal;
  sigemptyset(&sa.sa_mask);
  // A second signal while the game winds down ends it the default way.
  sa.sa_flags = SA_RESETHAND;
  sigaction(SIGINT, &sa, &gOldInt);
  sigaction(SIGTERM, &sa, &gOldTerm);
}

void RemoveSignalHandlers() {
  if (gHandlersInstalled == 0 || --gHandlersInstalled > 0) return;
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
}

// The desktop's picture of the game, from the icon assetgen draws; without it the window keeps
// the system's default and the game plays on.
void SetWindowIcon(SDL_Window* window, const std::string& assets) {
  const std::string file = assets + "/Resources/AppIcon/icon_128.png";
  SDL_Surface* icon = IMG_Load(file.c_str());
  if (!icon) {
    engine::Log::Warning("no window icon: " + file + " (" + IMG_GetError() + ")");
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

Uint8 Channel8(float v) {
  return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

SDL_Color ToSdl(const engine::Color& c) {
  return {Channel8(c.r), Channel8(c.g), Channel8(c.b), Channel8(c.a)};
}

// Local crop of a partly filled horizontal or vertical image: filled from the left or the bottom.
struct Crop {
  float x0, x1, y0, y1;  // local world units around the centre, y up
  float u0, u1, v0, v1;  // texture fractions, v down
};

Crop CropFor(const engine::DrawCmd& c) {
  Crop k{-c.w / 2, c.w / 2, -c.h / 2, c.h / 2, 0, 1, 0, 1};
  float f = std::clamp(c.fill, 0.0f, 1.0f);
  if (c.fillMethod == engine::FillMethod::Horizontal) {
    k.x1 = k.x0 + c.w * f;
    k.u1 = f;
  } else if (c.fillMethod == engine::FillMethod::Vertical) {
    k.y1 = k.y0 + c.h * f;
    k.v0 = 1 - f;
  }
  return k;
}

bool FilledAway(const engine::DrawCmd& c) {
  return c.fillMethod != engine::FillMethod::None && c.fill <= 0;
}

// Outline of the filled part of a radial fill, starting at the top and turning clockwise (or
// not), through the rectangle's corners; angles are taken in the unit square so the sweep
// meets the corners at 45-degree steps whatever the aspect.
int RadialOutline(const engine::DrawCmd& c, engine::Vec2* out) {
  float f = std::clamp(c.fill, 0.0f, 1.0f);
  float end = f * 360.0f;
  float sign = c.fillClockwise ? 1.0f : -1.0f;
  int n = 0;
  auto at = [&](float deg) {
    float a = deg * static_cast<float>(M_PI) / 180.0f;
    float dx = std::sin(a) * sign, dy = std::cos(a);
    float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    out[n++] = {dx * k * c.w, dy * k * c.h};
  };
  at(0);
  for (float corner = 45; corner < end; corner += 90) at(corner);
  at(end);
  return n;
}

// Rounded rectangle outline, corner arcs of a few segments each.
int RoundedOutline(float x0, float x1, float y0, float y1, float radius, float pixelsPerUnit,
                   engine::Vec2* out, int maxPoints) {
  float r = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
  int seg = std::clamp(static_cast<int>(r * pixelsPerUnit / 3), 2, maxPoints / 4 - 1);
  struct CornerArc {
    float cx, cy, start;
  } corners[4] = {{x1 - r, y1 - r, 0}, {x0 + r, y1 - r, 90}, {x0 + r, y0 + r, 180}, {x1 - r, y0 + r, 270}};
  int n = 0;
  for (auto& k : corners)
    for (int i = 0; i <= seg; ++i) {
      float a = (k.start + 90.0f * i / seg) * static_cast<float>(M_PI) / 180.0f;
      out[n++] = {k.cx + r * std::cos(a), k.cy + r * std::sin(a)};
    }
  return n;
}

}  // namespace

SdlPlatform::SdlPlatform() = default;

SdlPlatform::~SdlPlatform() {
  Shutdown();
}

bool SdlPlatform::QuitSignalled() {
  return gQuitSignal.load();
}

bool SdlPlatform::Init(const PlatformOptions& o, std::string* error) {
  Shutdown();
  if (o.width <= 0 || o.height <= 0) {
    if (error) *error = "bad screen size " + std::to_string(o.width) + "x" + std::to_string(o.height);
    return false;
  }
  mHeadless = o.headless;
  mKeepFrames = o.keepFrames;
  mAssets = o.assetsDir;
  // Our own SIGINT/SIGTERM handlers below; SDL's would turn them into SDL_QUIT only while
  // events are polled, which a headless run may not do.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  bool ok = mHeadless ? InitHeadless(o, error) : InitWindow(o, error);
  if (!ok) {
    Shutdown();
    return false;
  }
  mInited = true;
  IMG_Init(IMG_INIT_PNG);
  if (mWindow) SetWindowIcon(mWindow, mAssets);
  if (TTF_Init() == 0) {
    mTtf = true;
    mTexts.SetRenderer(mRenderer);
    mTexts.SetFont(o.fontPath.empty() ? kDefaultFont : o.fontPath);
  } else {
    engine::Log::Error(std::string("font rendering unavailable (") + TTF_GetError() +
                       "); texts will not be drawn");
  }
  gQuitSignal.store(false);
  InstallSignalHandlers();
  mSignals = true;
  return true;
}

bool SdlPlatform::InitHeadless(const PlatformOptions& o, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL events: ") + SDL_GetError();
    return false;
  }
  mSdlFlags |= SDL_INIT_EVENTS;
  mSurface = SDL_CreateRGBSurfaceWithFormat(0, o.width, o.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (mSurface) mRenderer = SDL_CreateSoftwareRenderer(mSurface);
  if (!mRenderer) {
    if (error) *error = std::string("software renderer: ") + SDL_GetError();
    return false;
  }
  UpdatePixelSize();
  return true;
}

bool SdlPlatform::InitWindow(const PlatformOptions& o, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    engine::Log::Info(std::string("SDL video: ") + SDL_GetError());
    if (error) *error = "no display available";
    return false;
  }
  mSdlFlags |= SDL_INIT_VIDEO | SDL_INIT_EVENTS;
  // The dummy and offscreen drivers open "windows" nobody can see: that is no display.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
    if (error) *error = "no display available";
    return false;
  }
  mWindow = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width,
                             o.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!mWindow) {
    engine::Log::Info(std::string("SDL window: ") + SDL_GetError());
    if (error) *error = "no display available";
    return false;
  }
  mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!mRenderer) {
    engine::Log::Warning(std::string("no hardware renderer (") + SDL_GetError() + "); drawing in software");
    mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!mRenderer) {
    if (error) *error = std::string("cannot create a renderer: ") + SDL_GetError();
    return false;
  }
  UpdatePixelSize();
  EnsureTarget();

  std::string why;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    mSdlFlags |= SDL_INIT_AUDIO;
    mUseMixer = mMixer.Open(mAssets, &why);
  } else {
    why = SDL_GetError();
  }
  if (!mUseMixer) engine::Log::Warning("no audio device (" + why + "); playing without sound");
  return true;
}

void SdlPlatform::Shutdown() {
  if (mSignals) {
    RemoveSignalHandlers();
    mSignals = false;
  }
  mTexts.Release();
  mTexts.SetRenderer(nullptr);
  for (auto& [path, s] : mSprites) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    if (s.surface) SDL_FreeSurface(s.surface);
  }
  mSprites.clear();
  for (auto& [key, surf] : mScaled)
    if (surf) SDL_FreeSurface(surf);
  mScaled.clear();
  mMixer.Close();
  mUseMixer = false;
  if (mTarget) SDL_DestroyTexture(mTarget);
  mTarget = nullptr;
  mTargetW = mTargetH = 0;
  if (mRenderer) SDL_DestroyRenderer(mRenderer);
  mRenderer = nullptr;
  if (mWindow) SDL_DestroyWindow(mWindow);
  mWindow = nullptr;
  if (mSurface) SDL_FreeSurface(mSurface);
  mSurface = nullptr;
  if (mTtf) TTF_Quit();
  mTtf = false;
  if (mSdlFlags) SDL_QuitSubSystem(mSdlFlags);
  mSdlFlags = 0;
  mInited = false;
  mTouch = Touch::None;
  mPaused = mWantPaused = false;
  mFocus = -1;
  mScreenSent = false;
  mPixelW = mPixelH = 0;
}

void SdlPlatform::UpdatePixelSize() {
  int w = 0, h = 0;
  if (mRenderer && SDL_GetRendererOutputSize(mRenderer, &w, &h) == 0 && w > 0 && h > 0) {
    mPixelW = w;
    mPixelH = h;
  } else if (mSurface) {
    mPixelW = mSurface->w;
    mPixelH = mSurface->h;
  }
}

void SdlPlatform::EnsureTarget() {
  if (mHeadless || !mKeepFrames || !mRenderer || !SDL_RenderTargetSupported(mRenderer)) return;
  if (mTarget && mTargetW == mPixelW && mTargetH == mPixelH) return;
  if (mTarget) SDL_DestroyTexture(mTarget);
  mTarget =
      SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, mPixelW, mPixelH);
  mTargetW = mTarget ? mPixelW : 0;
  mTargetH = mTarget ? mPixelH : 0;
}

// ---- input and lifecycle ----

void SdlPlatform::PollEvents(engine::Engine& e, bool& quitRequested) {
  if (!mScreenSent && mInited) {
    e.screenWidth = mPixelW;
    e.screenHeight = mPixelH;
    mScreenSent = true;
  }
  if (mInited) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) HandleEvent(ev, e, quitRequested);
  }
  // Shown/hidden changes count once per poll: X11 hides and shows a new window in one burst,
  // which must not pause and resume the game at start-up.
  SetPaused(e, mWantPaused);
  if (gQuitSignal.load()) quitRequested = true;
}

void SdlPlatform::Pointer(engine::Engine& e, int type, float px, float py) {
  engine::Vec2 w = Mapping(e.viewSize).PixelToWorld(px, py);
  mLastPointer = w;
  e.PushPointer({static_cast<engine::PointerEvent::Type>(type), w.x, w.y});
}

void SdlPlatform::ReleasePointer(engine::Engine& e) {
  if (mTouch == Touch::None) return;
  // A touch cut off by the app leaving the foreground ends where it was, so nothing stays held.
  mTouch = Touch::None;
  e.PushPointer({engine::PointerEvent::Type::Up, mLastPointer.x, mLastPointer.y});
}

void SdlPlatform::SetPaused(engine::Engine& e, bool paused) {
  if (paused == mPaused) return;
  mPaused = paused;
  if (paused) ReleasePointer(e);
  e.SendPause(paused);
}

void SdlPlatform::SetVisible(engine::Engine& e, bool visible) {
  mWantPaused = !visible;
  SetPaused(e, !visible);
}

void SdlPlatform::HandleEvent(const SDL_Event& ev, engine::Engine& e, bool& quitRequested) {
  using PT = engine::PointerEvent::Type;
  // Mouse positions come in window points; the view is laid out in drawable pixels.
  float sx = 1, sy = 1;
  if (mWindow) {
    int ww = 0, wh = 0;
    SDL_GetWindowSize(mWindow, &ww, &wh);
    if (ww > 0 && wh > 0) {
      sx = static_cast<float>(mPixelW) / ww;
      sy = static_cast<float>(mPixelH) / wh;
    }
  }
  switch (ev.type) {
    case SDL_MOUSEBUTTONDOWN:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      if (mTouch != Touch::None) break;
      mTouch = Touch::Mouse;
      Pointer(e, static_cast<int>(PT::Down), ev.button.x * sx, ev.button.y * sy);
      break;
    case SDL_MOUSEMOTION:
      if (ev.motion.which == SDL_TOUCH_MOUSEID || mTouch != Touch::Mouse) break;
      Pointer(e, static_cast<int>(PT::Move), ev.motion.x * sx, ev.motion.y * sy);
      break;
    case SDL_MOUSEBUTTONUP:
      if (ev.button.which == SDL_TOUCH_MOUSEID || ev.button.button != SDL_BUTTON_LEFT) break;
      if (mTouch != Touch::Mouse) break;
      mTouch = Touch::None;
      Pointer(e, static_cast<int>(PT::Up), ev.button.x * sx, ev.button.y * sy);
      break;
    case SDL_FINGERDOWN:
      if (mTouch != Touch::None) break;
      mTouch = Touch::Finger;
      mFinger = ev.tfinger.fingerId;
      Pointer(e, static_cast<int>(PT::Down), ev.tfinger.x * mPixelW, ev.tfinger.y * mPixelH);
      break;
    case SDL_FINGERMOTION:
      if (mTouch != Touch::Finger || ev.tfinger.fingerId != mFinger) break;
      Pointer(e, static_cast<int>(PT::Move), ev.tfinger.x * mPixelW, ev.tfinger.y * mPixelH);
      break;
    case SDL_FINGERUP:
      if (mTouch != Touch::Finger || ev.tfinger.fingerId != mFinger) break;
      mTouch = Touch::None;
      Pointer(e, static_cast<int>(PT::Up), ev.tfinger.x * mPixelW, ev.tfinger.y * mPixelH);
      break;
    case SDL_KEYDOWN: {
      if (ev.key.repeat) break;
      const char* name = nullptr;
      switch (ev.key.keysym.sym) {
        case SDLK_ESCAPE:
          name = "escape";
          break;
        case SDLK_AC_BACK:
          name = "back";
          break;
        case SDLK_SPACE:
          name = "space";
          break;
        default:
          break;
      }
      if (!name) break;
      if (onKey)
        onKey(name);
      else
        e.PushKey(name);
      break;
    }
    case SDL_WINDOWEVENT:
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          mWantPaused = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
          mWantPaused = false;
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST: {
          int focus = ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
          if (focus == mFocus) break;
          mFocus = focus;
          if (!focus) ReleasePointer(e);
          e.SendFocus(focus != 0);
          break;
        }
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          UpdatePixelSize();
          EnsureTarget();
          e.screenWidth = mPixelW;
          e.screenHeight = mPixelH;
          break;
        case SDL_WINDOWEVENT_CLOSE:
          quitRequested = true;
          break;
        default:
          break;
      }
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      mWantPaused = true;
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      mWantPaused = false;
      break;
    case SDL_QUIT:
    case SDL_APP_TERMINATING:
      quitRequested = true;
      break;
    default:
      break;
  }
}

// ---- drawing ----

const SdlPlatform::SpriteTex& SdlPlatform::Sprite(const std::string& path) {
  auto it = mSprites.find(path);
  if (it != mSprites.end()) return it->second;
  return AddSprite(path, IMG_Load(SpriteFile(path).c_str()));
}

std::string SdlPlatform::SpriteFile(const std::string& path) const {
  return mAssets + "/Resources/Sprite/" + path + ".png";
}

const SdlPlatform::SpriteTex& SdlPlatform::AddSprite(const std::string& path, SDL_Surface* s) {
  SpriteTex t;
  if (!s) {
    engine::Log::Warning("sprite not loaded: " + SpriteFile(path) + " (" + IMG_GetError() + ")");
  } else {
    t.texture = SDL_CreateTextureFromSurface(mRenderer, s);
    t.w = s->w;
    t.h = s->h;
    if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    if (mHeadless && t.texture) {
      // The software renderer blends every pixel of a texture; a run-length coded surface copies
      // opaque runs and skips clear ones, about ten times faster for tiles.
      t.surface = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
      if (t.surface) {
        SDL_SetSurfaceBlendMode(t.surface, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceRLE(t.surface, 1);
      }
    }
    SDL_FreeSurface(s);
  }
  return mSprites.emplace(path, t).first->second;
}

void SdlPlatform::DecodeNewSprites(const engine::DrawList& list) {
  std::vector<const std::string*> fresh;
  for (const auto& c : list.cmds)
    if (c.kind == engine::DrawCmd::Kind::Sprite && c.sprite && !mSprites.count(*c.sprite) &&
        std::find_if(fresh.begin(), fresh.end(), [&](const std::string* p) { return *p == *c.sprite; }) ==
            fresh.end())
      fresh.push_back(c.sprite);
  // A screen's first frame may name a dozen large images; decoding them side by side is most of
  // the start-up. One thread, or one image, decodes them in the draw instead.
  unsigned workers = std::min<unsigned>(std::thread::hardware_concurrency(), static_cast<unsigned>(fresh.size()));
  if (workers < 2) return;
  std::vector<SDL_Surface*> decoded(fresh.size(), nullptr);
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < fresh.size();) decoded[i] = IMG_Load(SpriteFile(*fresh[i]).c_str());
  };
  std::vector<std::thread> pool;
  try {
    for (unsigned i = 1; i < workers; ++i) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No threads to be had: the calling thread does it all.
  }
  work();
  for (auto& t : pool) t.join();
  // Textures belong to the renderer's thread.
  for (size_t i = 0; i < fresh.size(); ++i) {
    if (decoded[i])
      AddSprite(*fresh[i], decoded[i]);
    else
      Sprite(*fresh[i]);  // again here, so the failure is reported with its reason
  }
}

SDL_Surface* SdlPlatform::Scaled(const std::string& path, const SpriteTex& t, int w, int h) {
  std::string key = path + "@" + std::to_string(w) + "x" + std::to_string(h);
  auto it = mScaled.find(key);
  if (it != mScaled.end()) return it->second;
  if (mScaled.size() >= 256) {
    for (auto& [k, surf] : mScaled) SDL_FreeSurface(surf);
    mScaled.clear();
  }
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (out) {
    // Stretch from a plain copy: the kept one is run-length coded.
    SDL_Surface* plainCopy = SDL_ConvertSurfaceFormat(t.surface, SDL_PIXELFORMAT_ARGB8888, 0);
    bool ok = plainCopy && SDL_SoftStretchLinear(plainCopy, nullptr, out, nullptr) == 0;
    if (plainCopy) SDL_FreeSurface(plainCopy);
    if (ok) {
      SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceRLE(out, 1);
    } else {
      SDL_FreeSurface(out);
      out = nullptr;
    }
  }
  mScaled.emplace(key, out);
  return out;
}

void SdlPlatform::Render(const engine::DrawList& list) {
  engine::Vec2 view{1080, 1920};
  if (engine::Engine::HasCurrent()) view = engine::Engine::Current().viewSize;
  Render(list, view);
}

void SdlPlatform::Render(const engine::DrawList& list, engine::Vec2 viewSize) {
  if (!mRenderer) return;
  ++mFrame;
  EnsureTarget();
  if (mTarget) SDL_SetRenderTarget(mRenderer, mTarget);
  ViewMapping m = Mapping(viewSize);

  engine::Vec2 tl = m.WorldToPixel(-viewSize.x / 2, viewSize.y / 2);
  engine::Vec2 br = m.WorldToPixel(viewSize.x / 2, -viewSize.y / 2);
  SDL_Rect view{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), 0, 0};
  view.w = static_cast<int>(std::lround(br.x)) - view.x;
  view.h = static_cast<int>(std::lround(br.y)) - view.y;

  SDL_RenderSetClipRect(mRenderer, nullptr);
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
  // Bars only when the view leaves some; a full clear is a whole-frame write in software.
  if (view.x > 0 || view.y > 0 || view.x + view.w < mPixelW || view.y + view.h < mPixelH) {
    SDL_Color lb = ToSdl(letterboxColor);
    SDL_SetRenderDrawColor(mRenderer, lb.r, lb.g, lb.b, 255);
    SDL_RenderClear(mRenderer);
  }
  SDL_Color bg = ToSdl(viewBackground);
  SDL_SetRenderDrawColor(mRenderer, bg.r, bg.g, bg.b, 255);
  SDL_RenderFillRect(mRenderer, &view);
  SDL_RenderSetClipRect(mRenderer, &view);
  mViewX = view.x;
  mViewY = view.y;
  mViewW = view.w;
  mViewH = view.h;
  mClip[0] = view.x, mClip[1] = view.y, mClip[2] = view.w, mClip[3] = view.h;
  mClipped = false;

  DecodeNewSprites(list);
  for (const auto& c : list.cmds) DrawOne(c, m);

  SDL_RenderSetClipRect(mRenderer, nullptr);
  if (mFrame % 60 == 0) mTexts.Evict(mFrame, SDL_GetTicks64());
}

void SdlPlatform::DrawOne(const engine::DrawCmd& c, const ViewMapping& m) {
  if (c.w < 0 || c.h < 0 || c.color.a <= 0) return;
  if (c.clipped || mClipped) {
    SDL_Rect want{mViewX, mViewY, mViewW, mViewH};
    if (c.clipped) {
      engine::Vec2 tl = m.WorldToPixel(c.clipX0, c.clipY1), br = m.WorldToPixel(c.clipX1, c.clipY0);
      SDL_Rect r{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)), 0, 0};
      r.w = static_cast<int>(std::lround(br.x)) - r.x;
      r.h = static_cast<int>(std::lround(br.y)) - r.y;
      if (!SDL_IntersectRect(&want, &r, &want)) return;  // wholly cut away
    }
    SDL_Rect now{mClip[0], mClip[1], mClip[2], mClip[3]};
    if (!SDL_RectEquals(&want, &now)) {
      mClip[0] = want.x, mClip[1] = want.y, mClip[2] = want.w, mClip[3] = want.h;
      SDL_RenderSetClipRect(mRenderer, &want);
    }
    mClipped = c.clipped;
  }
  switch (c.kind) {
    case engine::DrawCmd::Kind::Sprite:
      DrawSprite(c, m);
      break;
    case engine::DrawCmd::Kind::Rect:
      DrawRect(c, m);
      break;
    case engine::DrawCmd::Kind::Text:
      DrawText(c, m);
      break;
  }
}

void SdlPlatform::DrawFan(const engine::DrawCmd& c, const ViewMapping& m, SDL_Texture* tex,
                          const engine::Vec2* outline, int n, bool closed) {
  if (n < 2) return;
  float a = -c.rotation * static_cast<float>(M_PI) / 180.0f;
  // World rotation is counter-clockwise with y up; in pixels (y down) the same turn is a
  // clockwise matrix, hence the sign.
  float ca = std::cos(a), sa = std::sin(a);
  engine::Vec2 centre = m.WorldToPixel(c.cx, c.cy);
  SDL_Color col = ToSdl(c.color);
  auto vertex = [&](engine::Vec2 local) {
    SDL_Vertex v;
    float px = local.x * m.scale, py = -local.y * m.scale;
    v.position = {centre.x + px * ca - py * sa, centre.y + px * sa + py * ca};
    v.color = col;
    v.tex_coord = {c.w > 0 ? local.x / c.w + 0.5f : 0.5f, c.h > 0 ? 0.5f - local.y / c.h : 0.5f};
    return v;
  };
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  verts.reserve(n + 1);
  verts.push_back(vertex({0, 0}));
  for (int i = 0; i < n; ++i) verts.push_back(vertex(outline[i]));
  int tris = closed ? n : n - 1;
  idx.reserve(tris * 3);
  for (int i = 0; i < tris; ++i) {
    idx.push_back(0);
    idx.push_back(1 + i);
    idx.push_back(1 + (i + 1) % n);
  }
  if (tex) {
    // Geometry takes its tint from the vertices.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  } else {
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
  }
  SDL_RenderGeometry(mRenderer, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void SdlPlatform::DrawSprite(const engine::DrawCmd& c, const ViewMapping& m) {
  if (!c.sprite || FilledAway(c)) return;
  const SpriteTex& t = Sprite(*c.sprite);
  if (!t.texture) return;
  if (c.fillMethod == engine::FillMethod::Radial360 && c.fill < 1) {
    engine::Vec2 outline[8];
    int n = RadialOutline(c, outline);
    DrawFan(c, m, t.texture, outline, n, false);
    return;
  }
  SDL_Color col = ToSdl(c.color);
  SDL_SetTextureColorMod(t.texture, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(t.texture, col.a);
  Crop k = CropFor(c);
  SDL_Rect src{static_cast<int>(std::lround(k.u0 * t.w)), static_cast<int>(std::lround(k.v0 * t.h)), 0, 0};
  src.w = static_cast<int>(std::lround(k.u1 * t.w)) - src.x;
  src.h = static_cast<int>(std::lround(k.v1 * t.h)) - src.y;
  if (src.w <= 0 || src.h <= 0) return;
  engine::Vec2 tl = m.WorldToPixel(c.cx + k.x0, c.cy + k.y1);
  SDL_FRect dst{tl.x, tl.y, (k.x1 - k.x0) * m.scale, (k.y1 - k.y0) * m.scale};
  if (c.rotation == 0) {
    SDL_Rect whole{static_cast<int>(std::lround(dst.x)), static_cast<int>(std::lround(dst.y)),
                   static_cast<int>(std::lround(dst.w)), static_cast<int>(std::lround(dst.h))};
    bool plain = col.r == 255 && col.g == 255 && col.b == 255 && col.a == 255;
    SDL_Surface* blit = nullptr;
    SDL_Rect from = src;
    if (t.surface && plain && whole.w == src.w && whole.h == src.h) {
      blit = t.surface;
    } else if (t.surface && plain && src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h &&
               whole.w > 0 && whole.h > 0) {
      // A whole sprite drawn at another size: scale it once, then copy it like a native one.
      blit = Scaled(*c.sprite, t, whole.w, whole.h);
      from = SDL_Rect{0, 0, whole.w, whole.h};
    }
    if (blit) {
      // Straight onto the headless surface, after whatever the renderer still has queued.
      SDL_RenderFlush(mRenderer);
      SDL_Rect clip{mClip[0], mClip[1], mClip[2], mClip[3]};
      SDL_SetClipRect(mSurface, &clip);
      SDL_BlitSurface(blit, &from, mSurface, &whole);
    } else {
      SDL_RenderCopyF(mRenderer, t.texture, &src, &dst);
    }
  } else {
    // Turn about the whole image's centre, not the filled part's.
    engine::Vec2 pc = m.WorldToPixel(c.cx, c.cy);
    SDL_FPoint centre{pc.x - dst.x, pc.y - dst.y};
    SDL_RenderCopyExF(mRenderer, t.texture, &src, &dst, -c.rotation, &centre, SDL_FLIP_NONE);
  }
}

void SdlPlatform::DrawRect(const engine::DrawCmd& c, const ViewMapping& m) {
  if (FilledAway(c)) return;
  if (c.fillMethod == engine::FillMethod::Radial360 && c.fill < 1) {
    engine::Vec2 outline[8];
    int n = RadialOutline(c, outline);
    DrawFan(c, m, nullptr, outline, n, false);
    return;
  }
  Crop k = CropFor(c);
  if (c.cornerRadius > 0) {
    constexpr int kMax = 64;
    engine::Vec2 outline[kMax];
    int n = RoundedOutline(k.x0, k.x1, k.y0, k.y1, c.cornerRadius, m.scale, outline, kMax);
    // The fan's centre must lie inside the (cropped) shape, so shift the outline to it.
    engine::DrawCmd shifted = c;
    float mx = (k.x0 + k.x1) / 2, my = (k.y0 + k.y1) / 2;
    float a = c.rotation * static_cast<float>(M_PI) / 180.0f;
    shifted.cx = c.cx + mx * std::cos(a) - my * std::sin(a);
    shifted.cy = c.cy + mx * std::sin(a) + my * std::cos(a);
    for (int i = 0; i < n; ++i) outline[i] = {outline[i].x - mx, outline[i].y - my};
    DrawFan(shifted, m, nullptr, outline, n, true);
    return;
  }
  if (c.rotation != 0) {
    engine::Vec2 outline[4] = {{k.x0, k.y0}, {k.x1, k.y0}, {k.x1, k.y1}, {k.x0, k.y1}};
    DrawFan(c, m, nullptr, outline, 4, true);
    return;
  }
  SDL_Color col = ToSdl(c.color);
  SDL_SetRenderDrawBlendMode(mRenderer, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  SDL_SetRenderDrawColor(mRenderer, col.r, col.g, col.b, col.a);
  engine::Vec2 tl = m.WorldToPixel(c.cx + k.x0, c.cy + k.y1);
  SDL_FRect r{tl.x, tl.y, (k.x1 - k.x0) * m.scale, (k.y1 - k.y0) * m.scale};
  SDL_RenderFillRectF(mRenderer, &r);
}

void SdlPlatform::DrawText(const engine::DrawCmd& c, const ViewMapping& m) {
  const engine::Text* t = c.text;
  if (!t || t->text.empty()) return;
  int px = static_cast<int>(std::lround(t->fontSize * c.textScale * m.scale));
  if (px < 1) return;
  int boxW = static_cast<int>(std::lround(c.w * m.scale)),
      boxH = static_cast<int>(std::lround(c.h * m.scale));
  const TextCache::Entry* e =
      mTexts.Get(t->text, px, t->bold, t->align, boxW, boxH, mFrame, SDL_GetTicks64());
  if (!e) return;
  SDL_Color col = ToSdl(c.color);
  SDL_SetTextureColorMod(e->texture, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(e->texture, col.a);
  engine::Vec2 pc = m.WorldToPixel(c.cx, c.cy);
  float x = pc.x - e->w / 2.0f;
  if (t->align == engine::TextAlign::Left) x = pc.x - boxW / 2.0f;
  if (t->align == engine::TextAlign::Right) x = pc.x + boxW / 2.0f - e->w;
  float y = pc.y - e->h / 2.0f;
  // Whole pixels keep the glyphs sharp.
  SDL_Rect dst{static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y)), e->w, e->h};
  if (c.rotation == 0) {
    SDL_RenderCopy(mRenderer, e->texture, nullptr, &dst);
  } else {
    SDL_Point centre{static_cast<int>(std::lround(pc.x)) - dst.x,
                     static_cast<int>(std::lround(pc.y)) - dst.y};
    SDL_RenderCopyEx(mRenderer, e->texture, nullptr, &dst, -c.rotation, &centre, SDL_FLIP_NONE);
  }
}

void SdlPlatform::Present() {
  if (!mRenderer) return;
  if (mHeadless) {
    SDL_RenderFlush(mRenderer);
    return;
  }
  if (mTarget) {
    SDL_SetRenderTarget(mRenderer, nullptr);
    SDL_RenderCopy(mRenderer, mTarget, nullptr, nullptr);
  }
  SDL_RenderPresent(mRenderer);
}

bool SdlPlatform::Screenshot(const std::string& pngPath, std::string* error) {
  if (!mRenderer) {
    if (error) *error = "nothing to read: the platform is not running";
    return false;
  }
  if (mTarget) SDL_SetRenderTarget(mRenderer, mTarget);
  int w = mTarget ? mTargetW : mPixelW, h = mTarget ? mTargetH : mPixelH;
  SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  bool ok = shot && SDL_RenderReadPixels(mRenderer, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels,
                                         shot->pitch) == 0;
  if (mTarget) SDL_SetRenderTarget(mRenderer, nullptr);
  if (!ok) {
    if (error) *error = std::string("cannot read the frame: ") + SDL_GetError();
    if (shot) SDL_FreeSurface(shot);
    return false;
  }
  ok = WritePngRgb(pngPath, static_cast<const uint32_t*>(shot->pixels), shot->w, shot->h, shot->pitch, error);
  SDL_FreeSurface(shot);
  return ok;
}

engine::AudioBackend* SdlPlatform::Audio() {
  if (mUseMixer) return &mMixer;
  return &mNullAudio;
}

}  // namespace quorbit
