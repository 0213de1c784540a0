#include "platform/sdl/SdlPlatform.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#endif
#include <SDL_ttf.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PixelFile.h"
#include "platform/sdl/Cores.h"
#include "platform/sdl/DynamicLibrary.h"
#include "platform/sdl/PngWriter.h"
#include "platform/sdl/TtfApi.h"

namespace quorbit {

namespace {

// SDL2_image and the readers behind it (TIFF, WebP, JPEG and their codecs) are loaded the first
// time a PNG is read: the game's own sprites come from pixel files, and seven libraries fewer at
// start is a millisecond or two.
using ImgLoadFn = SDL_Surface* (*)(const char*);
ImgLoadFn ImageLoader() {
#ifdef __EMSCRIPTEN__
  return IMG_Load;
#else
  // Once, whichever thread asks first.
  static const ImgLoadFn load = [] {
    ImgLoadFn fn = nullptr;
    LoadSymbol(OpenFirstLibrary({"libSDL2_image-2.0.so.0", "libSDL2_image.so", "libSDL2_image-2.0.0.dylib",
                                 "SDL2_image.dll"}),
               fn, "IMG_Load");
    return fn;
  }();
  return load;
#endif
}

SDL_Surface* LoadPng(const std::string& file) {
  ImgLoadFn load = ImageLoader();
  if (!load) {
    SDL_SetError("SDL2_image could not be loaded");
    return nullptr;
  }
  return load(file.c_str());
}

}  // namespace

namespace {

// Set from the signal handler, read by the main loop: the quit then runs like a window close,
// so the game gets its quit notification and saves.
std::atomic<bool> gQuitSignal{false};
// A signal handler may touch an atomic only if it is lock-free; a hidden lock could deadlock
// against the thread it interrupted.
static_assert(std::atomic<bool>::is_always_lock_free);
struct sigaction gOldInt, gOldTerm;
// Counts the platforms using the handlers, so that several can share one set.
int gHandlersInstalled = 0;

void OnQuitSignal(int) {
  gQuitSignal.store(true);
}

void InstallSignalHandlers() {
  // Only the first user installs. A second sigaction would save OnQuitSignal itself as the old
  // handler, and the original could no longer be restored.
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
  // Only the last user restores the old handlers; the zero test keeps the count from going
  // negative.
  if (gHandlersInstalled == 0 || --gHandlersInstalled > 0) return;
  sigaction(SIGINT, &gOldInt, nullptr);
  sigaction(SIGTERM, &gOldTerm, nullptr);
}

// The desktop's picture of the game, from the icon assetgen draws; without it the window keeps
// the system's default and the game plays on.
void SetWindowIcon(SDL_Window* window, const std::string& assets) {
#ifdef __EMSCRIPTEN__
  // A page has no window icon: its favicon and manifest icons stand beside it, outside the pack.
  (void)window;
  (void)assets;
  return;
#endif
  const std::string file = assets + "/Resources/AppIcon/icon_128.png";
  SDL_Surface* icon = LoadPng(file);
  if (!icon) {
    engine::Log::Warning("no window icon: " + file + " (" + SDL_GetError() + ")");
    return;
  }
  SDL_SetWindowIcon(window, icon);
  SDL_FreeSurface(icon);
}

Uint8 Channel8(float v) {
  // Clamping comes before the cast, so colours outside 0 to 1 do not wrap; 0.5 gives 127.5,
  // rounded to 128.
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

// Keeps the local rectangle and the texture fractions in step. With w 200 and a horizontal fill of
// 0.25, x runs from -100 to -50 and u from 0 to 0.25.
Crop CropFor(const engine::DrawCmd& c) {
  Crop k{-c.w / 2, c.w / 2, -c.h / 2, c.h / 2, 0, 1, 0, 1};
  float f = std::clamp(c.fill, 0.0f, 1.0f);
  if (c.fillMethod == engine::FillMethod::Horizontal) {
    k.x1 = k.x0 + c.w * f;
    k.u1 = f;
  } else if (c.fillMethod == engine::FillMethod::Vertical) {
    // The rectangle grows upward from its bottom, but v counts down from the top, so a fill of
    // 0.25 shows v from 0.75 to 1.
    k.y1 = k.y0 + c.h * f;
    k.v0 = 1 - f;
  }
  return k;
}

bool FilledAway(const engine::DrawCmd& c) {
  // Without a fill method the fill value is ignored, so such a command is drawn even with fill 0.
  return c.fillMethod != engine::FillMethod::None && c.fill <= 0;
}

// The pixels a whole, unturned, untinted sprite covers, as DrawSprite places it; an empty rect
// for any other command.
SDL_Rect PlainWholeRect(const engine::DrawCmd& c, const ViewMapping& m) {
  const bool full = c.fillMethod == engine::FillMethod::None || c.fill >= 1;
  if (c.kind != engine::DrawCmd::Kind::Sprite || c.rotation != 0 || !full || c.drawScale != 1 ||
      c.color.r != 1 || c.color.g != 1 || c.color.b != 1 || c.color.a != 1)
    return SDL_Rect{0, 0, 0, 0};
  engine::Vec2 tl = m.WorldToPixel(c.cx - c.w / 2, c.cy + c.h / 2);
  return SDL_Rect{static_cast<int>(std::lround(tl.x)), static_cast<int>(std::lround(tl.y)),
                  static_cast<int>(std::lround(c.w * m.scale)), static_cast<int>(std::lround(c.h * m.scale))};
}

// The name of a sprite's copy at a pixel size, for the stores of such copies.
std::string SizedKey(const std::string& path, int w, int h) {
  return path + "@" + std::to_string(w) + "x" + std::to_string(h);
}

// Pixels in the frame's format that can be read in place: not run-length coded, nor to be.
bool PlainArgb(const SDL_Surface* s) {
  return s && s->format->format == SDL_PIXELFORMAT_ARGB8888 && !(s->flags & SDL_RLEACCEL) &&
         !SDL_HasSurfaceRLE(const_cast<SDL_Surface*>(s)) && !SDL_MUSTLOCK(s);
}

// A plain copy of `s` stretched to w x h, or null.
SDL_Surface* StretchedCopy(SDL_Surface* s, int w, int h) {
  SDL_Surface* plainCopy = PlainArgb(s) ? nullptr : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_Surface* from = PlainArgb(s) ? s : plainCopy;
  SDL_Surface* out = from ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  const bool ok = out && SDL_SoftStretchLinear(from, nullptr, out, nullptr) == 0;
  if (plainCopy) SDL_FreeSurface(plainCopy);
  if (!ok && out) {
    SDL_FreeSurface(out);
    out = nullptr;
  }
  return out;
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
    // Stretches the direction until its larger part reaches 0.5, the edge of the unit square. At
    // 45 degrees both parts are about 0.707, so the point lands on the corner (w/2, h/2).
    float k = 0.5f / std::max(std::fabs(dx), std::fabs(dy));
    out[n++] = {dx * k * c.w, dy * k * c.h};
  };
  at(0);
  // Adds the corners passed before the end angle: a fill of 0.5 ends at 180 and gives points at 0,
  // 45, 135 and 180. A full turn gives six, which fits the callers' arrays of eight.
  for (float corner = 45; corner < end; corner += 90) at(corner);
  at(end);
  return n;
}

// Rounded rectangle outline, corner arcs of a few segments each.
int RoundedOutline(float x0, float x1, float y0, float y1, float radius, float pixelsPerUnit,
                   engine::Vec2* out, int maxPoints) {
  // The radius is held to half the shorter side, so opposite arcs cannot overlap.
  float r = std::min({radius, (x1 - x0) / 2, (y1 - y0) / 2});
  // About one segment per three pixels of radius. Each corner takes seg + 1 points, so the upper
  // limit keeps the total within maxPoints: with 64 it is 15 segments, 4 * 16 = 64 points.
  int seg = std::clamp(static_cast<int>(r * pixelsPerUnit / 3), 2, maxPoints / 4 - 1);
  struct CornerArc {
    float cx, cy, start;
  } corners[4] = {{x1 - r, y1 - r, 0}, {x0 + r, y1 - r, 90}, {x0 + r, y0 + r, 180}, {x1 - r, y0 + r, 270}};
  int n = 0;
  for (auto& k : corners)
    for (int i = 0; i <= seg; ++i) {
      // Both ends of each arc are emitted; joining the end of one arc to the start of the next
      // makes the straight sides.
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
  // Reading does not clear the flag; it stays set until the next successful Init.
  return gQuitSignal.load();
}

bool SdlPlatform::Init(const PlatformOptions& o, std::string* error) {
  Shutdown();
  PreloadTtf();
#if defined(__GLIBC__)
  // Pictures are big and come and go (decoded, scaled, let go once the still layer holds them):
  // from their own mappings, their pages go back when freed. glibc otherwise raises the mapping
  // threshold after each such free and keeps later ones in the heap, which an hour of play
  // grew from 42 to over 90 MiB.
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
  // Each thread that decoded a picture kept an arena of its own, mostly free, for good.
  mallopt(M_ARENA_MAX, 2);
#endif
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
  if (mWindow) SetWindowIcon(mWindow, mAssets);
  // The font library is still loading and is set up at the first frame; a font file that is not
  // there is told now, once.
  mFontPath = o.fontPath.empty() ? kDefaultFont : o.fontPath;
  if (std::FILE* font = std::fopen(mFontPath.c_str(), "rb")) {
    std::fclose(font);
    mFontsPending = true;
  } else {
    engine::Log::Error("cannot open font " + mFontPath + " (" + std::strerror(errno) +
                       "); texts will not be drawn");
  }
  gQuitSignal.store(false);
  InstallSignalHandlers();
  mSignals = true;
  return true;
}

// Uses no video subsystem at all: a software renderer draws into a surface in memory, so no
// display is needed.
bool SdlPlatform::InitHeadless(const PlatformOptions& o, std::string* error) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    if (error) *error = std::string("SDL events: ") + SDL_GetError();
    return false;
  }
  // Recorded only after success, so Shutdown gives back exactly the subsystems started here.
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
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, w = o.width, h = o.height;
  if (o.fitWindow) {
    std::vector<WindowRect> usable;
    for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
      SDL_Rect r;
      if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0)
        usable.push_back({r.x, r.y, r.w, r.h});
    }
    WindowPlacement p = PlaceWindow(usable, o.rememberedWindow);
    if (!p.refused.empty())
      engine::Log::Warning("the window's remembered place is not used (" + p.refused + "); it opens centred");
    w = p.rect.w;
    h = p.rect.h;
    if (!usable.empty()) x = p.rect.x, y = p.rect.y;
  }
  mWindow = SDL_CreateWindow(o.title.c_str(), x, y, w, h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!mWindow) {
    engine::Log::Info(std::string("SDL window: ") + SDL_GetError());
    if (error) *error = "no display available";
    return false;
  }
  NoteWindowedPlace();
  {
    SDL_Rect d{};
    SDL_GetDisplayUsableBounds(std::max(0, SDL_GetWindowDisplayIndex(mWindow)), &d);
    engine::Log::Info("window " + std::to_string(mWindowed.w) + "x" + std::to_string(mWindowed.h) + " at " +
                      std::to_string(mWindowed.x) + "," + std::to_string(mWindowed.y) + " on a usable " +
                      std::to_string(d.w) + "x" + std::to_string(d.h) + " at " + std::to_string(d.x) + "," +
                      std::to_string(d.y));
  }
  mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!mRenderer) {
    engine::Log::Warning(std::string("no hardware renderer (") + SDL_GetError() + "); drawing in software");
    mRenderer = SDL_CreateRenderer(mWindow, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!mRenderer || DrawsInSoftware(mRenderer)) {
    // GL drawn by the processor (a virtual display, no GPU) costs a core for what the headless
    // frame, drawn into a plain surface, does in a few milliseconds: the window shows that one.
    if (mRenderer) SDL_DestroyRenderer(mRenderer);
    mRenderer = nullptr;
    if (MakeSoftFrame()) engine::Log::Info("drawing in software into the window's frame");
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

bool SdlPlatform::DrawsInSoftware(SDL_Renderer* r) {
  bool soft = false;
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(r, &info) == 0 && info.name) {
    soft = std::strcmp(info.name, "software") == 0;
    // A GL renderer made its context current; the GL's name says who rasterizes.
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = std::strncmp(info.name, "opengl", 6) == 0
                         ? reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))
                         : nullptr;
    if (const unsigned char* name = getString ? getString(0x1F01 /* GL_RENDERER */) : nullptr) {
      const std::string gl(reinterpret_cast<const char*>(name));
      engine::Log::Info("GL renderer: " + gl);
      for (const char* cpu : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (gl.find(cpu) != std::string::npos) soft = true;
    }
  }
  if (const char* force = std::getenv("QUORBIT_SOFT_FRAME"); force && *force)
    return std::strcmp(force, "0") != 0;
  return soft;
}

bool SdlPlatform::MakeSoftFrame() {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(mWindow, &w, &h);
  if (w <= 0 || h <= 0) return false;
  SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
  if (!r) {
    engine::Log::Warning(std::string("no software frame: ") + SDL_GetError());
    if (frame) SDL_FreeSurface(frame);
    return false;
  }
  // The window's own surface, not one SDL would put on a GL texture (drawn in software again).
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Textures belong to the renderer they were made by; sprites keep their pictures as surfaces.
  for (auto& [path, t] : mSprites)
    if (t.texture) {
      SDL_DestroyTexture(t.texture);
      t.texture = nullptr;
    }
  for (auto& [key, mask] : mMasks) FreeMask(mask);
  mMasks.clear();
  for (auto& [key, q] : mQuarters) {
    if (q.texture) SDL_DestroyTexture(q.texture);
    if (q.surface) SDL_FreeSurface(q.surface);
  }
  mQuarters.clear();
  DropStill();
  if (mRenderer) SDL_DestroyRenderer(mRenderer);
  if (mSurface) SDL_FreeSurface(mSurface);
  mSurface = frame;
  mRenderer = r;
  mTexts.SetRenderer(r);
  mSoftFrame = true;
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
  for (auto& [key, scaled] : mScaled)
    if (scaled.surface) SDL_FreeSurface(scaled.surface);
  mScaled.clear();
  DropPassing(true);
  for (auto& [key, surf] : mPrescaled) SDL_FreeSurface(surf);
  mPrescaled.clear();
  for (auto& [key, mask] : mMasks) FreeMask(mask);
  mMasks.clear();
  for (auto& [key, q] : mQuarters) {
    if (q.texture) SDL_DestroyTexture(q.texture);
    if (q.surface) SDL_FreeSurface(q.surface);
  }
  mQuarters.clear();
  mCorners.clear();
  mMixer.Close();
  mUseMixer = false;
  DropStill();
  if (mTarget) SDL_DestroyTexture(mTarget);
  mTarget = nullptr;
  mTargetW = mTargetH = 0;
  if (mRenderer) SDL_DestroyRenderer(mRenderer);
  mRenderer = nullptr;
  if (mWindow) SDL_DestroyWindow(mWindow);
  mWindow = nullptr;
  mWindowMoved = false;
  if (mSurface) SDL_FreeSurface(mSurface);
  mSurface = nullptr;
  mSoftFrame = false;
  if (mTtf) Ttf()->Quit();
  mTtf = false;
  mFontsPending = false;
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
  // Asks the renderer rather than the window, because on a high-density display the drawable has
  // more pixels than the window has points. If neither source answers, the last size stays.
  if (mRenderer && SDL_GetRendererOutputSize(mRenderer, &w, &h) == 0 && w > 0 && h > 0) {
    mPixelW = w;
    mPixelH = h;
  } else if (mSurface) {
    mPixelW = mSurface->w;
    mPixelH = mSurface->h;
  }
}

void SdlPlatform::EnsureTarget() {
  if (mSurface || !mKeepFrames || !mRenderer || !SDL_RenderTargetSupported(mRenderer)) return;
  if (mTarget && mTargetW == mPixelW && mTargetH == mPixelH) return;
  if (mTarget) SDL_DestroyTexture(mTarget);
  mTarget =
      SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, mPixelW, mPixelH);
  mTargetW = mTarget ? mPixelW : 0;
  mTargetH = mTarget ? mPixelH : 0;
}

// ---- input and lifecycle ----

void SdlPlatform::PollEvents(engine::Engine& e, bool& quitRequested) {
  // The first poll reports the size without waiting for a resize event, which a headless run would
  // not get.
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
  // The flag is not cleared here, so each later poll repeats the request.
  if (gQuitSignal.load()) quitRequested = true;
}

// The place kept is the corner a new window is asked for, which a window manager gives its
// frame. Until the window has moved, SDL still reports that corner; once it has, the position
// is the inside's, below the title bar: taken as it is, the window would creep down each start.
void SdlPlatform::NoteWindowedPlace() {
  if (!mWindow || Fullscreen()) return;
  int top = 0, left = 0;
  if (!mWindowMoved || SDL_GetWindowBordersSize(mWindow, &top, &left, nullptr, nullptr) != 0) top = left = 0;
  SDL_GetWindowPosition(mWindow, &mWindowed.x, &mWindowed.y);
  SDL_GetWindowSize(mWindow, &mWindowed.w, &mWindowed.h);
  mWindowed.x -= left;
  mWindowed.y -= top;
}

bool SdlPlatform::WindowedPlace(WindowRect& place) const {
  if (!mWindow) return false;
  place = mWindowed;
  return true;
}

bool SdlPlatform::Fullscreen() const {
  return mWindow && (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlPlatform::ToggleFullscreen() {
  if (!mWindow) return;
  const bool full = Fullscreen();
  NoteWindowedPlace();
  if (SDL_SetWindowFullscreen(mWindow, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    engine::Log::Warning(std::string("cannot switch fullscreen: ") + SDL_GetError());
    return;
  }
  // Back at the size it had, whatever sizes the fullscreen passed through; the window manager
  // puts it back in its place.
  if (full) SDL_SetWindowSize(mWindow, mWindowed.w, mWindowed.h);
  engine::Log::Info(full ? "window: fullscreen off" : "window: fullscreen on");
}

void SdlPlatform::Pointer(engine::Engine& e, int type, float px, float py) {
  engine::Vec2 w = Mapping(e.viewSize).PixelToWorld(px, py);
  // Remembered in world units, so ReleasePointer can end the touch at this spot without an event
  // of its own.
  mLastPointer = w;
  e.PushPointer({static_cast<engine::PointerEvent::Type>(type), w.x, w.y});
}

void SdlPlatform::ReleasePointer(engine::Engine& e) {
  // With nothing held there is no Up to send; otherwise each pause would push an Up without a
  // Down.
  if (mTouch == Touch::None) return;
  // A touch cut off by the app leaving the foreground ends where it was, so nothing stays held.
  mTouch = Touch::None;
  e.PushPointer({engine::PointerEvent::Type::Up, mLastPointer.x, mLastPointer.y});
}

void SdlPlatform::SetPaused(engine::Engine& e, bool paused) {
  // PollEvents calls this on each poll, so an unchanged state must send nothing.
  if (paused == mPaused) return;
  mPaused = paused;
  // The held touch ends before the pause is announced, so the engine receives the Up first.
  if (paused) ReleasePointer(e);
  e.SendPause(paused);
}

void SdlPlatform::SetVisible(engine::Engine& e, bool visible) {
  // Stored as well as applied: PollEvents applies mWantPaused again and would otherwise undo this
  // change at the next poll.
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
      const SDL_Keycode sym = ev.key.keysym.sym;
      if (sym == SDLK_F12) {
        if (onScreenshotKey) onScreenshotKey();
        break;
      }
      if (sym == SDLK_F11 ||
          ((sym == SDLK_RETURN || sym == SDLK_KP_ENTER) && (ev.key.keysym.mod & KMOD_ALT))) {
        ToggleFullscreen();
        break;
      }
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
          e.redraw.Invalidate();
          break;
        case SDL_WINDOWEVENT_EXPOSED:
          // The window system lost what we presented; the world may not have changed at all.
          e.redraw.Invalidate();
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
        case SDL_WINDOWEVENT_MOVED:
          mWindowMoved = true;
          NoteWindowedPlace();
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          NoteWindowedPlace();
          if (mSoftFrame) MakeSoftFrame();
          UpdatePixelSize();
          EnsureTarget();
          e.screenWidth = mPixelW;
          e.screenHeight = mPixelH;
          e.redraw.Invalidate();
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
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      // Render targets lost their pictures.
      mStillValid = false;
      e.redraw.Invalidate();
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

namespace {

// The pixel file the asset generator writes beside a sprite's PNG, decoded without zlib; null
// when there is none (a hand-made picture, the browser's copy) or it cannot be read, and the PNG
// is read instead.
SDL_Surface* LoadPixelFile(const std::string& png, bool& opaque) {
  const std::string path = png.substr(0, png.size() - 4) + ".qpx";
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return nullptr;
  std::vector<unsigned char> data;
  unsigned char buf[1 << 16];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.insert(data.end(), buf, buf + n);
  std::fclose(f);
  int w = 0, h = 0;
  SDL_Surface* s = nullptr;
  if (engine::PixelFile::Size(data.data(), data.size(), w, h))
    s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_BGRA32);
  if (s && !engine::PixelFile::Decode(data.data(), data.size(), static_cast<unsigned char*>(s->pixels),
                                      s->pitch, engine::PixelFile::Order::Bgra, &opaque)) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  if (!s) engine::Log::Warning("damaged pixel file " + path + "; reading the PNG instead");
  return s;
}

// Whether every pixel of a freshly decoded picture is opaque; false for formats without alpha
// bytes to look at, which keep the usual path.
bool Opaque(SDL_Surface* s) {
  const bool alphaLast =
      s->format->format == SDL_PIXELFORMAT_RGBA32 || s->format->format == SDL_PIXELFORMAT_BGRA32;
  if (!alphaLast || SDL_MUSTLOCK(s)) return false;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = static_cast<const unsigned char*>(s->pixels) + size_t(y) * s->pitch;
    for (int x = 0; x < s->w; ++x)
      if (row[4 * x + 3] != 255) return false;
  }
  return true;
}

// The sprite from its pixel file, else its PNG; `opaque` is found here too, on the thread that
// decodes it.
SDL_Surface* LoadSprite(const std::string& png, bool& quick, bool& opaque) {
  SDL_Surface* s = LoadPixelFile(png, opaque);
  quick = s != nullptr;
  if (!s && (s = LoadPng(png))) opaque = Opaque(s);
  return s;
}

}  // namespace

const SdlPlatform::SpriteTex& SdlPlatform::Sprite(const std::string& path) {
  auto it = mSprites.find(path);
  if (it != mSprites.end()) {
    it->second.lastUsed = mFrame;
    return it->second;
  }
  bool quick = false, opaque = false;
  SDL_Surface* s = LoadSprite(SpriteFile(path), quick, opaque);
  return AddSprite(path, s, quick, opaque);
}

std::string SdlPlatform::SpriteFile(const std::string& path) const {
  return mAssets + "/Resources/Sprite/" + path + ".png";
}

const SdlPlatform::SpriteTex& SdlPlatform::AddSprite(const std::string& path, SDL_Surface* s, bool quick,
                                                     bool opaque) {
  SpriteTex t;
  t.quick = quick;
  t.lastUsed = mFrame;
  if (!s) {
    engine::Log::Warning("sprite not loaded: " + SpriteFile(path) + " (" + SDL_GetError() + ")");
  } else if (mSurface) {
    // Headless each sprite is kept once, as a run-length coded surface: the software renderer
    // blends every pixel of a texture, while such a surface copies opaque runs and skips clear
    // ones, about ten times faster for tiles. A texture is made only for a sprite that is tinted,
    // cut or turned (TextureOf).
    t.w = s->w;
    t.h = s->h;
    // As decoded: run-length coding encodes it in the frame's format at the first copy anyway.
    t.surface = s;
    if (t.surface) {
      // An opaque picture (a screen background) is copied row by row: coding its runs at the
      // first copy cost more than every copy of it saves, and blending opaque pixels changes nothing.
      SDL_SetSurfaceBlendMode(t.surface, opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
      SDL_SetSurfaceRLE(t.surface, opaque ? 0 : 1);
    }
  } else {
    t.texture = SDL_CreateTextureFromSurface(mRenderer, s);
    t.w = s->w;
    t.h = s->h;
    if (t.texture) SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(s);
  }
  return mSprites.emplace(path, t).first->second;
}

uint64_t SdlPlatform::NowMs() const {
  if (engine::Engine::HasCurrent()) return static_cast<uint64_t>(engine::Engine::Current().time.time * 1000);
  return SDL_GetTicks64();
}

SDL_Surface* SdlPlatform::Readable(const SpriteTex& t) {
  SDL_Surface* s = t.surface;
  if (!s || PlainArgb(s) || size_t(s->w) * size_t(s->h) * 4 < kHeldPlainBytes) return s;
  SDL_Surface* plain = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!plain) return s;
  SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
  SDL_GetSurfaceBlendMode(s, &mode);
  SDL_SetSurfaceBlendMode(plain, mode);
  SDL_SetSurfaceRLE(plain, 0);
  SDL_FreeSurface(s);
  const_cast<SpriteTex&>(t).surface = plain;  // an entry of mSprites, which this platform owns
  return plain;
}

SDL_Texture* SdlPlatform::TextureOf(const SpriteTex& t) {
  if (!t.texture && t.surface) {
    auto& kept = const_cast<SpriteTex&>(t);  // an entry of mSprites, which this platform owns
    kept.texture = SDL_CreateTextureFromSurface(mRenderer, t.surface);
    if (kept.texture) SDL_SetTextureBlendMode(kept.texture, SDL_BLENDMODE_BLEND);
  }
  return t.texture;
}

void SdlPlatform::DecodeNewSprites(const engine::DrawList& list, size_t from, const ViewMapping& m) {
  std::vector<const std::string*> fresh;
  std::vector<SDL_Rect> drawnAt;  // where its first command draws it, when plainly
  for (size_t i = from; i < list.cmds.size(); ++i)
    if (const auto& c = list.cmds[i];
        c.kind == engine::DrawCmd::Kind::Sprite && c.sprite && !mSprites.count(*c.sprite) &&
        std::find_if(fresh.begin(), fresh.end(), [&](const std::string* p) { return *p == *c.sprite; }) ==
            fresh.end()) {
      fresh.push_back(c.sprite);
      drawnAt.push_back(mSurface ? PlainWholeRect(c, m) : SDL_Rect{0, 0, 0, 0});
    }
  // A screen's first frame may name a dozen large images; decoding them side by side is most of
  // the start-up. One thread, or one image, decodes them in the draw instead.
  unsigned workers = std::min<unsigned>(UsableCores(), static_cast<unsigned>(fresh.size()));
  if (workers < 2) return;
  std::vector<SDL_Surface*> decoded(fresh.size(), nullptr), stretched(fresh.size(), nullptr);
  std::unique_ptr<bool[]> quick(new bool[fresh.size()]()), opaque(new bool[fresh.size()]());
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i; (i = next++) < fresh.size();) {
      decoded[i] = LoadSprite(SpriteFile(*fresh[i]), quick[i], opaque[i]);
      // Drawn at another size: the copy at that size is made here too, not in the draw.
      const SDL_Rect& at = drawnAt[i];
      if (decoded[i] && at.w > 0 && at.h > 0 && (at.w != decoded[i]->w || at.h != decoded[i]->h))
        stretched[i] = StretchedCopy(decoded[i], at.w, at.h);
    }
  };
  std::vector<std::thread> pool;
  try {
    for (unsigned i = 1; i < workers; ++i) pool.emplace_back(work);
  } catch (const std::system_error&) {
    // No threads to be had: the calling thread does it all.
  }
  // Meanwhile this thread makes the frame's texts, the rest of a screen's first frame.
  if (!pool.empty())
    for (size_t i = from; i < list.cmds.size(); ++i)
      if (const auto& c = list.cmds[i]; !(c.w < 0 || c.h < 0 || c.color.a <= 0)) TextOf(c, m);
  work();
  for (auto& t : pool) t.join();
  // Textures belong to the renderer's thread.
  for (size_t i = 0; i < fresh.size(); ++i) {
    if (decoded[i])
      AddSprite(*fresh[i], decoded[i], quick[i], opaque[i]);
    else
      Sprite(*fresh[i]);  // again here, so the failure is reported with its reason
    if (stretched[i]) mPrescaled.emplace(SizedKey(*fresh[i], stretched[i]->w, stretched[i]->h), stretched[i]);
  }
}

SDL_Surface* SdlPlatform::TakePrescaled(const std::string& key) {
  auto it = mPrescaled.find(key);
  if (it == mPrescaled.end()) return nullptr;
  SDL_Surface* s = it->second;
  mPrescaled.erase(it);
  return s;
}

SDL_Surface* SdlPlatform::Scaled(const std::string& path, const SpriteTex& t, int w, int h) {
  const std::string key = SizedKey(path, w, h);
  auto it = mScaled.find(key);
  if (it != mScaled.end()) {
    it->second.lastUsed = mFrame;
    return it->second.surface;
  }
  if (mScaled.size() >= 256) {
    for (auto& [k, scaled] : mScaled) SDL_FreeSurface(scaled.surface);
    mScaled.clear();
  }
  // Stretch from a plain copy: the kept one is run-length coded.
  SDL_Surface* out = TakePrescaled(key);
  if (!out) out = StretchedCopy(Readable(t), w, h);
  if (out) {
    SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
    SDL_SetSurfaceRLE(out, 1);
  }
  mScaled.emplace(key, Scaling{out, mFrame});
  return out;
}

void SdlPlatform::StretchOnce(const std::string& path, const SpriteTex& t, const SDL_Rect& at) {
  SDL_Surface* out = TakePrescaled(SizedKey(path, at.w, at.h));
  if (!out) out = StretchedCopy(Readable(t), at.w, at.h);
  if (out) {
    SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_BLEND);
    SDL_RenderFlush(mRenderer);
    SDL_Rect clip{mClip[0], mClip[1], mClip[2], mClip[3]};
    SDL_SetClipRect(mSurface, &clip);
    SDL_Rect to = at;
    SDL_BlitSurface(out, nullptr, mSurface, &to);
  }
  if (out) SDL_FreeSurface(out);
}

const SdlPlatform::Reduced* SdlPlatform::Quarter(const std::string& path, const SpriteTex& t) {
  auto it = mQuarters.find(path);
  if (it != mQuarters.end()) return it->second.texture ? &it->second : nullptr;
  Reduced r;
  r.w = std::max(1, t.w / 4);
  r.h = std::max(1, t.h / 4);
  SDL_Surface* out = StretchedCopy(Readable(t), r.w, r.h);
  if (out) {
    r.texture = SDL_CreateTextureFromSurface(mRenderer, out);
    if (r.texture) SDL_SetTextureBlendMode(r.texture, SDL_BLENDMODE_BLEND);
    // Kept for turning straight into the frame.
    if (r.texture && DirectToSurface()) std::swap(r.surface, out);
  }
  if (out) SDL_FreeSurface(out);
  auto& kept = mQuarters.emplace(path, r).first->second;
  return kept.texture ? &kept : nullptr;
}

void SdlPlatform::Render(const engine::DrawList& list) {
  engine::Vec2 view{1080, 1920};
  // The 1080 by 1920 default applies only when no engine is current.
  if (engine::Engine::HasCurrent()) view = engine::Engine::Current().viewSize;
  Render(list, view);
}

void SdlPlatform::EnsureFonts() {
  if (!mFontsPending) return;
  mFontsPending = false;
  std::string why;
  const TtfApi* ttf = Ttf(&why);
  if (ttf && ttf->Init() == 0) {
    mTtf = true;
    mTexts.SetRenderer(mRenderer);
    mTexts.SetFont(mFontPath);
  } else {
    engine::Log::Error("font rendering unavailable (" + (ttf ? std::string(SDL_GetError()) : why) +
                       "); texts will not be drawn");
  }
}

void SdlPlatform::Render(const engine::DrawList& list, engine::Vec2 viewSize) {
  if (!mRenderer) return;
  EnsureFonts();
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
  mViewX = view.x;
  mViewY = view.y;
  mViewW = view.w;
  mViewH = view.h;
  mClip[0] = view.x, mClip[1] = view.y, mClip[2] = view.w, mClip[3] = view.h;
  mClipped = false;

  size_t still = 0;
  while (still < list.cmds.size() && list.cmds[still].still) ++still;
  // A kept still layer names pictures it no longer holds (ReleaseStillSprites); a rebuild reads
  // them as it draws.
  DecodeNewSprites(list, mStillValid ? still : 0, m);
  if (still > 0) {
    DrawStill(list, still, m, view);
  } else {
    FillView(view);
  }
  SDL_RenderSetClipRect(mRenderer, &view);
  for (size_t i = still; i < list.cmds.size(); ++i) DrawOne(list.cmds[i], m);

  SDL_RenderSetClipRect(mRenderer, nullptr);
  if (mFrame % 30 == 0) EvictUnused();
  // A fade draws the same copy every frame, an entrance a new size every frame or two: a copy
  // not drawn in this frame or the last one is done with.
  DropPassing(false);
  for (auto& [key, surf] : mPrescaled) SDL_FreeSurface(surf);  // made for a draw that did not come
  mPrescaled.clear();
}

std::map<std::string, SdlPlatform::PassingCopy>::iterator SdlPlatform::ErasePassing(
    std::map<std::string, PassingCopy>::iterator it) {
  if (it->second.surface) {
    mPassingBytes -= size_t(it->second.surface->w) * size_t(it->second.surface->h) * 4;
    SDL_FreeSurface(it->second.surface);
  }
  return mPassing.erase(it);
}

void SdlPlatform::DropPassing(bool all) {
  for (auto it = mPassing.begin(); it != mPassing.end();)
    it = all || it->second.usedFrame + 1 < mFrame ? ErasePassing(it) : std::next(it);
}

// Pictures that only the still layer shows (the board frame, a screen's background) are needed
// again only when it is rebuilt; held decoded they were a good part of the memory. Those read
// from a pixel file are let go and read again then, in a millisecond or two.
void SdlPlatform::ReleaseStillSprites(const engine::DrawList& list, size_t still) {
  for (size_t i = 0; i < still; ++i) {
    const engine::DrawCmd& c = list.cmds[i];
    if (c.kind != engine::DrawCmd::Kind::Sprite || !c.sprite) continue;
    auto it = mSprites.find(*c.sprite);
    if (it == mSprites.end() || !it->second.quick) continue;
    bool drawnLater = false;
    for (size_t k = still; k < list.cmds.size() && !drawnLater; ++k)
      drawnLater = list.cmds[k].kind == engine::DrawCmd::Kind::Sprite && list.cmds[k].sprite &&
                   *list.cmds[k].sprite == *c.sprite;
    if (drawnLater) continue;
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    if (it->second.surface) SDL_FreeSurface(it->second.surface);
    mSprites.erase(it);
  }
}

void SdlPlatform::FillView(const SDL_Rect& view) {
  SDL_Color bg = ToSdl(viewBackground);
  SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(mRenderer, bg.r, bg.g, bg.b, 255);
  SDL_RenderFillRect(mRenderer, &view);
}

void SdlPlatform::DropStill() {
  if (mStillSurface) SDL_FreeSurface(mStillSurface);
  mStillSurface = nullptr;
  if (mStillTexture) SDL_DestroyTexture(mStillTexture);
  mStillTexture = nullptr;
  mStillValid = false;
}

namespace {

// FNV-1a over everything a command draws with, so that any change to the still layer's picture
// (a sprite, a rectangle, a colour, a fill, a text, a command more or less) changes the key.
struct KeyHash {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <class T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
  void String(const std::string& s) {
    Value(s.size());
    Bytes(s.data(), s.size());
  }
};

uint64_t StillKey(const engine::DrawList& list, size_t n, const SDL_Rect& view, int pixelW, int pixelH,
                  const engine::Color& background) {
  KeyHash k;
  k.Value(n);
  for (int v : {view.x, view.y, view.w, view.h, pixelW, pixelH}) k.Value(v);
  for (float v : {background.r, background.g, background.b, background.a}) k.Value(v);
  for (size_t i = 0; i < n; ++i) {
    const engine::DrawCmd& c = list.cmds[i];
    k.Value(static_cast<int>(c.kind));
    for (float v : {c.cx, c.cy, c.w, c.h, c.rotation, c.color.r, c.color.g, c.color.b, c.color.a, c.fill,
                    c.cornerRadius, c.textScale})
      k.Value(v);
    k.Value(static_cast<int>(c.fillMethod));
    k.Value(c.fillClockwise);
    if (c.sprite) k.String(*c.sprite);
    if (c.text) {
      k.String(c.text->text);
      k.Value(c.text->fontSize);
      k.Value(c.text->bold);
      k.Value(static_cast<int>(c.text->align));
    }
  }
  return k.h;
}

}  // namespace

void SdlPlatform::DrawStill(const engine::DrawList& list, size_t n, const ViewMapping& m,
                            const SDL_Rect& view) {
  const uint64_t key = StillKey(list, n, view, mPixelW, mPixelH, viewBackground);
  if (mSurface) {
    // Headless the frame is a surface: the layer is drawn straight into it the first time, then
    // its pixels are kept and copied back in later frames.
    SDL_Rect whole{0, 0, view.w, view.h};
    SDL_RenderFlush(mRenderer);  // the letterbox's clear comes first
    if (mStillValid && key == mStillKey && mStillSurface) {
      SDL_SetClipRect(mSurface, &view);
      SDL_Rect at = view;
      SDL_BlitSurface(mStillSurface, &whole, mSurface, &at);
      return;
    }
    // The old layer, its pictures and the new layer never need the memory at once: the old one
    // goes before the pictures are drawn, and they go before the new one is made.
    if (mStillSurface) SDL_FreeSurface(mStillSurface);
    mStillSurface = nullptr;
    mStillValid = false;
    FillView(view);
    SDL_RenderSetClipRect(mRenderer, &view);
    mComposingStill = true;
    for (size_t i = 0; i < n; ++i) DrawOne(list.cmds[i], m);
    mComposingStill = false;
    SDL_RenderFlush(mRenderer);
    ++mStillBuilds;
    ReleaseStillSprites(list, n);
    mStillSurface = SDL_CreateRGBSurfaceWithFormat(0, view.w, view.h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!mStillSurface) return;
    SDL_SetSurfaceBlendMode(mStillSurface, SDL_BLENDMODE_NONE);
    SDL_BlendMode was = SDL_BLENDMODE_NONE;
    SDL_GetSurfaceBlendMode(mSurface, &was);
    SDL_SetSurfaceBlendMode(mSurface, SDL_BLENDMODE_NONE);
    SDL_SetClipRect(mSurface, nullptr);
    SDL_Rect from = view;
    mStillValid = SDL_BlitSurface(mSurface, &from, mStillSurface, &whole) == 0;
    SDL_SetSurfaceBlendMode(mSurface, was);
    mStillKey = key;
    return;
  }
  // A window: the layer is a render target the size of the output, copied opaque.
  if (!SDL_RenderTargetSupported(mRenderer)) {
    FillView(view);
    SDL_RenderSetClipRect(mRenderer, &view);
    for (size_t i = 0; i < n; ++i) DrawOne(list.cmds[i], m);
    return;
  }
  if (mStillTexture) {
    int w = 0, h = 0;
    SDL_QueryTexture(mStillTexture, nullptr, nullptr, &w, &h);
    if (w != mPixelW || h != mPixelH) DropStill();
  }
  if (!mStillTexture) {
    mStillTexture =
        SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, mPixelW, mPixelH);
    mStillValid = false;
  }
  SDL_Texture* frame = SDL_GetRenderTarget(mRenderer);
  if (mStillTexture && !(mStillValid && key == mStillKey)) {
    SDL_SetRenderTarget(mRenderer, mStillTexture);
    SDL_RenderSetClipRect(mRenderer, nullptr);
    FillView(view);
    SDL_RenderSetClipRect(mRenderer, &view);
    for (size_t i = 0; i < n; ++i) DrawOne(list.cmds[i], m);
    SDL_RenderSetClipRect(mRenderer, nullptr);
    SDL_SetRenderTarget(mRenderer, frame);
    ++mStillBuilds;
    mStillValid = true;
    mStillKey = key;
    ReleaseStillSprites(list, n);
  }
  if (!mStillTexture) {
    FillView(view);
    SDL_RenderSetClipRect(mRenderer, &view);
    for (size_t i = 0; i < n; ++i) DrawOne(list.cmds[i], m);
    return;
  }
  SDL_SetTextureBlendMode(mStillTexture, SDL_BLENDMODE_NONE);
  SDL_RenderSetClipRect(mRenderer, &view);
  SDL_RenderCopy(mRenderer, mStillTexture, &view, &view);
}

SDL_Surface* SdlPlatform::Passing(const std::string& path, const SpriteTex& t, int w, int h) {
  const std::string key = SizedKey(path, w, h);
  auto it = mPassing.find(key);
  if (it != mPassing.end()) {
    it->second.usedFrame = mFrame;
    return it->second.surface;
  }
  // An entrance or a lift moves on to the next size and does not come back: the copies of this
  // picture at other sizes go, unless this frame drew them too.
  const std::string prefix = path + "@";
  for (auto at = mPassing.lower_bound(prefix);
       at != mPassing.end() && at->first.compare(0, prefix.size(), prefix) == 0;)
    at = at->second.usedFrame == mFrame ? std::next(at) : ErasePassing(at);
  SDL_Surface* source = Readable(t);
  if (w == t.w && h == t.h && PlainArgb(source)) return source;  // read in place, no copy
  const size_t bytes = size_t(w) * size_t(h) * 4;
  if (mPassingBytes + bytes > (32u << 20)) DropPassing(true);
  // Plain pixels at this size: the picture's own in the frame's format, or stretched.
  SDL_Surface* out = w == t.w && h == t.h ? SDL_ConvertSurfaceFormat(source, SDL_PIXELFORMAT_ARGB8888, 0)
                                          : StretchedCopy(source, w, h);
  if (out) {
    SDL_SetSurfaceRLE(out, 0);  // read pixel by pixel, so never run-length coded
    mPassingBytes += bytes;
  }
  mPassing.emplace(key, PassingCopy{out, mFrame});
  return out;
}

namespace {

// Coverage of pixel (x, y) of a mw x mh rounded rectangle of radius rad: distance to the corner
// arc, or to the edge.
Uint8 RoundedCover(int x, int y, int mw, int mh, float rad) {
  const float hx = mw / 2.0f, hy = mh / 2.0f;
  float dx = std::max(std::fabs(x + 0.5f - hx) - (hx - rad), 0.0f);
  float dy = std::max(std::fabs(y + 0.5f - hy) - (hy - rad), 0.0f);
  float edge = std::min(hx - std::fabs(x + 0.5f - hx), hy - std::fabs(y + 0.5f - hy)) + 0.5f;
  float cover = rad > 0 && dx > 0 && dy > 0 ? rad - std::sqrt(dx * dx + dy * dy) + 0.5f : edge;
  return static_cast<Uint8>(std::lround(std::clamp(cover, 0.0f, 1.0f) * 255));
}

// One run of ARGB pixels under a colour of opacity a, premultiplied as `premul` (A, R, G, B), with
// the renderer's arithmetic: d * (255 - a) / 255 + p per channel. Eight channels at a time where
// the machine has SSE2: a glow covers a million and a half pixels a frame.
// Each 16-bit lane of x (at most 255 * 255) divided by 255, truncated: (x + 1 + (x >> 8)) >> 8.
inline Uint32 FloorDiv255Lanes(Uint32 x) {
  return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

inline void BlendPixel(Uint32& v, unsigned a, Uint32 premul) {
  const Uint32 inva = 255 - a;
  const Uint32 rb = FloorDiv255Lanes((v & 0x00FF00FFu) * inva) + (premul & 0x00FF00FFu);
  const Uint32 ag = FloorDiv255Lanes(((v >> 8) & 0x00FF00FFu) * inva) + ((premul >> 8) & 0x00FF00FFu);
  v = (ag << 8) | rb;
}

void BlendRun(Uint32* d, int n, unsigned a, Uint32 premul) {
  int x = 0;
#if defined(__SSE2__)
  const unsigned inva = 255 - a;
  // x / 255 for x <= 255 * 255 is exactly (x + 1 + (x >> 8)) >> 8, which 16-bit lanes hold.
  const __m128i zero = _mm_setzero_si128(), k = _mm_set1_epi16(static_cast<short>(inva)),
                one = _mm_set1_epi16(1);
  const __m128i add = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(premul)), zero);
  auto lanes = [&](__m128i v) {
    v = _mm_mullo_epi16(v, k);
    v = _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    return _mm_add_epi16(v, add);
  };
  for (; x + 4 <= n; x += 4) {
    const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i out =
        _mm_packus_epi16(lanes(_mm_unpacklo_epi8(p, zero)), lanes(_mm_unpackhi_epi8(p, zero)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), out);
  }
#endif
  for (; x < n; ++x) BlendPixel(d[x], a, premul);
}

// Pixels under a colour whose opacity each pixel's coverage scales, as the renderer blends a
// tinted white mask: the corners of a rounded shape.
struct CoverBlend {
  Uint8 alpha[256];
  Uint32 premul[256];
  explicit CoverBlend(SDL_Color col) {
    for (unsigned c = 0; c < 256; ++c) {
      const unsigned a = c * col.a / 255u;
      const unsigned r = a < 255 ? col.r * a / 255u : col.r, g = a < 255 ? col.g * a / 255u : col.g,
                     b = a < 255 ? col.b * a / 255u : col.b;
      alpha[c] = static_cast<Uint8>(a);
      premul[c] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
};

void BlendCovered(Uint32* d, const Uint8* cover, int n, const CoverBlend& k) {
  for (int x = 0; x < n; ++x)
    if (cover[x]) BlendPixel(d[x], k.alpha[cover[x]], k.premul[cover[x]]);
}

// Each 16-bit lane of x divided by 255, rounded.
inline Uint32 Div255Lanes(Uint32 x) {
  x += 0x00800080u;
  return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
}

// A small plain ARGB picture drawn into box, turned by `degrees` (counter-clockwise) about the
// box's centre, tinted by col and blended into the ARGB frame inside clip, a texel a pixel as the
// renderer's triangles sample it: a burst's hundred and fifty tiles without a triangle set up each.
void TurnedOnto(const SDL_Surface* src, SDL_Surface* dst, const SDL_FRect& box, float degrees, SDL_Color col,
                SDL_Rect clip) {
  if (!(box.w > 0 && box.h > 0)) return;
  const float a = -degrees * static_cast<float>(M_PI) / 180.0f, ca = std::cos(a), sa = std::sin(a);
  const float cx = box.x + box.w / 2, cy = box.y + box.h / 2;
  const float ex = std::fabs(ca) * box.w / 2 + std::fabs(sa) * box.h / 2,
              ey = std::fabs(sa) * box.w / 2 + std::fabs(ca) * box.h / 2;
  SDL_Rect bounds{static_cast<int>(std::floor(cx - ex)), static_cast<int>(std::floor(cy - ey)), 0, 0};
  bounds.w = static_cast<int>(std::ceil(cx + ex)) - bounds.x;
  bounds.h = static_cast<int>(std::ceil(cy + ey)) - bounds.y;
  SDL_Rect frame{0, 0, dst->w, dst->h}, area;
  if (!SDL_IntersectRect(&clip, &frame, &clip) || !SDL_IntersectRect(&bounds, &clip, &area)) return;
  const bool white = col.r == 255 && col.g == 255 && col.b == 255;
  const Uint32 m = col.a + (col.a >> 7);  // 0..256
  // Texel steps per frame pixel: the turn undone, then the box's size to the picture's.
  const float ku = src->w / box.w, kv = src->h / box.h;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const float sy = y + 0.5f - cy;
    const float sx0 = area.x + 0.5f - cx;
    const float u0 = (sx0 * ca + sy * sa) * ku + src->w / 2.0f,
                v0 = (-sx0 * sa + sy * ca) * kv + src->h / 2.0f;
    const float du = ca * ku, dv = -sa * kv;
    // The run of this row that lands inside the picture: 0 <= u0 + du x < w, and the same for v.
    float lo = 0, hi = static_cast<float>(area.w);
    auto within = [&](float start, float step, float size) {
      if (step == 0) {
        if (start < 0 || start >= size) hi = lo;
        return;
      }
      float a0 = -start / step, a1 = (size - start) / step;
      if (a0 > a1) std::swap(a0, a1);
      lo = std::max(lo, a0);
      hi = std::min(hi, a1);
    };
    within(u0, du, static_cast<float>(src->w));
    within(v0, dv, static_cast<float>(src->h));
    if (!(hi > lo)) continue;
    const int x0 = std::max(0, static_cast<int>(std::floor(lo))),
              x1 = std::min(area.w, static_cast<int>(std::ceil(hi)));
    Uint32* d = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + area.x;
    // Texel places in 16.16 fixed point; a place off the picture (rounding at the run's ends) is skipped.
    int fu = static_cast<int>((u0 + du * x0) * 65536), fv = static_cast<int>((v0 + dv * x0) * 65536);
    const int fdu = static_cast<int>(du * 65536), fdv = static_cast<int>(dv * 65536);
    for (int x = x0; x < x1; ++x, fu += fdu, fv += fdv) {
      const int iu = fu >> 16, iv = fv >> 16;
      if (fu < 0 || fv < 0 || iu >= src->w || iv >= src->h) continue;
      Uint32 t =
          reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + iv * src->pitch)[iu];
      const Uint32 ta = ((t >> 24) * m) >> 8;
      if (ta == 0) continue;
      if (!white)
        t = (((t >> 16) & 0xff) * col.r / 255u) << 16 | (((t >> 8) & 0xff) * col.g / 255u) << 8 |
            ((t & 0xff) * col.b / 255u);
      if (ta == 255) {
        d[x] = t | 0xff000000u;
        continue;
      }
      const Uint32 dp = d[x], k = 255 - ta;
      const Uint32 rb = Div255Lanes((t & 0x00FF00FFu) * ta + (dp & 0x00FF00FFu) * k);
      const Uint32 ag = Div255Lanes((((t >> 8) & 0xFFu) | 0x00FF0000u) * ta + ((dp >> 8) & 0x00FF00FFu) * k);
      d[x] = (ag << 8) | rb;
    }
  }
}

// A plain ARGB picture over the ARGB frame at `at`, its alpha scaled by `alpha`, inside `clip`.
// Two channels at a time in one word: several times cheaper than SDL's modulated blend.
void BlendOnto(const SDL_Surface* src, SDL_Surface* dst, SDL_Rect at, SDL_Rect clip, Uint8 alpha) {
  SDL_Rect bounds{0, 0, dst->w, dst->h}, area;
  if (!SDL_IntersectRect(&clip, &bounds, &clip) || !SDL_IntersectRect(&at, &clip, &area)) return;
  // Each 16-bit lane of x divided by 255, rounded.
  const auto div255 = [](Uint32 x) {
    x += 0x00800080u;
    return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  };
  const Uint32 m = alpha + (alpha >> 7);  // 0..256
  for (int y = area.y; y < area.y + area.h; ++y) {
    const Uint32* __restrict s =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + (y - at.y) * src->pitch) +
        (area.x - at.x);
    Uint32* __restrict d =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + area.x;
    int x = 0;
#if defined(__SSE2__)
    // The same arithmetic four pixels at a time: a panel coming in covers most of the frame.
    const __m128i zero = _mm_setzero_si128(), mul = _mm_set1_epi32(static_cast<int>(m)),
                  full = _mm_set1_epi16(255), half = _mm_set1_epi16(128), one = _mm_set1_epi16(1),
                  opaque = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    auto mix = [&](__m128i sv, __m128i dv, __m128i av) {
      __m128i v = _mm_add_epi16(_mm_mullo_epi16(sv, av), _mm_mullo_epi16(dv, _mm_sub_epi16(full, av)));
      v = _mm_add_epi16(v, half);
      return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, one), _mm_srli_epi16(v, 8)), 8);
    };
    for (; x + 4 <= area.w; x += 4) {
      const __m128i sp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
      __m128i a = _mm_srli_epi32(_mm_mullo_epi16(_mm_srli_epi32(sp, 24), mul), 8);
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(a, zero)) == 0xFFFF) continue;  // nothing shows here
      a = _mm_or_si128(a, _mm_slli_epi32(a, 16));
      const __m128i dp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
      const __m128i so = _mm_or_si128(sp, opaque);  // the alpha lane takes 255 from the source
      const __m128i lo =
          mix(_mm_unpacklo_epi8(so, zero), _mm_unpacklo_epi8(dp, zero), _mm_unpacklo_epi32(a, a));
      const __m128i hi =
          mix(_mm_unpackhi_epi8(so, zero), _mm_unpackhi_epi8(dp, zero), _mm_unpackhi_epi32(a, a));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < area.w; ++x) {
      const Uint32 sp = s[x], dp = d[x];
      const Uint32 a = ((sp >> 24) * m) >> 8, k = 255 - a;
      const Uint32 rb = div255((sp & 0x00FF00FFu) * a + (dp & 0x00FF00FFu) * k);
      // The alpha lane takes 255 from the source: the result's coverage is a + dA (1 - a).
      const Uint32 ag = div255((((sp >> 8) & 0xFFu) | 0x00FF0000u) * a + ((dp >> 8) & 0x00FF00FFu) * k);
      d[x] = (ag << 8) | rb;
    }
  }
}

// The plain ARGB picture `src` stretched to `at` (bilinear, pixel centres aligned, edges held)
// and blended over the frame like BlendOnto, in one pass and with no copy: each source row pair
// is mixed once into a row of 16-bit lanes, then each frame pixel from two of its neighbours.
void StretchBlendOnto(const SDL_Surface* src, SDL_Surface* dst, SDL_Rect at, SDL_Rect clip, Uint8 alpha) {
  SDL_Rect bounds{0, 0, dst->w, dst->h}, area;
  if (at.w <= 0 || at.h <= 0 || src->w <= 0 || src->h <= 0) return;
  if (!SDL_IntersectRect(&clip, &bounds, &clip) || !SDL_IntersectRect(&at, &clip, &area)) return;
  // Source position of a frame pixel's centre, in 1/256ths: (i + 0.5) * n / m - 0.5, held to the edges.
  const auto place = [](int i, int n, int m, int& lo, int& hi, Uint32& f) {
    const long long p = ((2LL * i + 1) * n * 256) / (2LL * m) - 128;
    if (p <= 0) {
      lo = hi = 0, f = 0;
    } else if (p >= (n - 1) * 256LL) {
      lo = hi = n - 1, f = 0;
    } else {
      lo = static_cast<int>(p >> 8), hi = lo + 1, f = static_cast<Uint32>(p & 255);
    }
  };
  struct Column {
    int lo, hi;
    Uint32 f;
  };
  std::vector<Column> cols(area.w);
  for (int x = 0; x < area.w; ++x) place(area.x - at.x + x, src->w, at.w, cols[x].lo, cols[x].hi, cols[x].f);
  const int first = cols.front().lo, last = cols.back().hi;
  // The source row mixed for this frame row: 0x00RR00BB and 0x00AA00GG per pixel.
  std::vector<Uint32> rb(last - first + 1), ag(last - first + 1);
  const auto div255 = [](Uint32 x) {
    x += 0x00800080u;
    return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  };
  const Uint32 m = alpha + (alpha >> 7);  // 0..256
  for (int y = area.y; y < area.y + area.h; ++y) {
    int r0 = 0, r1 = 0;
    Uint32 fy = 0;
    place(y - at.y, src->h, at.h, r0, r1, fy);
    const Uint32* a0 =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + r0 * src->pitch);
    const Uint32* a1 =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) + r1 * src->pitch);
    const Uint32 gy = 256 - fy;
    for (int sx = first; sx <= last; ++sx) {
      const Uint32 p = a0[sx], q = a1[sx];
      rb[sx - first] = (((p & 0x00FF00FFu) * gy + (q & 0x00FF00FFu) * fy) >> 8) & 0x00FF00FFu;
      ag[sx - first] = ((((p >> 8) & 0x00FF00FFu) * gy + ((q >> 8) & 0x00FF00FFu) * fy) >> 8) & 0x00FF00FFu;
    }
    Uint32* __restrict d =
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) + y * dst->pitch) + area.x;
    for (int x = 0; x < area.w; ++x) {
      const Column& c = cols[x];
      const int i = c.lo - first, j = c.hi - first;
      const Uint32 gx = 256 - c.f;
      const Uint32 srb = ((rb[i] * gx + rb[j] * c.f) >> 8) & 0x00FF00FFu;
      const Uint32 sag = ((ag[i] * gx + ag[j] * c.f) >> 8) & 0x00FF00FFu;
      const Uint32 a = ((sag >> 16) * m) >> 8;
      if (a == 0) continue;
      const Uint32 k = 255 - a, dp = d[x];
      const Uint32 orb = div255(srb * a + (dp & 0x00FF00FFu) * k);
      // The alpha lane takes 255 from the source, as in BlendOnto.
      const Uint32 oag = div255(((sag & 0xFFu) | 0x00FF0000u) * a + ((dp >> 8) & 0x00FF00FFu) * k);
      d[x] = (oag << 8) | orb;
    }
  }
}

}  // namespace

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
  // Draws triangles from the local centre to each pair of neighbouring outline points, so fewer
  // than two points make no shape.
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
    // Taken from the unrotated local position, so the image turns with its shape. The top right
    // corner (w/2, h/2) maps to (1, 0).
    v.tex_coord = {c.w > 0 ? local.x / c.w + 0.5f : 0.5f, c.h > 0 ? 0.5f - local.y / c.h : 0.5f};
    return v;
  };
  std::vector<SDL_Vertex> verts;
  std::vector<int> idx;
  verts.reserve(n + 1);
  verts.push_back(vertex({0, 0}));
  for (int i = 0; i < n; ++i) verts.push_back(vertex(outline[i]));
  // A closed outline gets one more triangle from the last point back to the first: four points
  // make four triangles, the last with indices 0, 4, 1. An open one, such as a radial fill, leaves
  // that gap.
  int tris = closed ? n : n - 1;
  idx.reserve(tris * 3);
  for (int i = 0; i < tris; ++i) {
    idx.push_back(0);
    idx.push_back(1 + i);
    idx.push_back(1 + (i + 1) % n);
  }
  // The texture is shared by all draws of the sprite and still carries the tint the last one set,
  // which would be multiplied into the vertex colours.
  if (tex) {
    // Geometry takes its tint from the vertices.
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
  } else {
    // Without a texture, geometry uses the renderer's blend mode, which Render or an opaque
    // DrawRect may have left at none.
    SDL_SetRenderDrawBlendMode(mRenderer, SDL_BLENDMODE_BLEND);
  }
  SDL_RenderGeometry(mRenderer, tex, verts.data(), static_cast<int>(verts.size()), idx.data(),
                     static_cast<int>(idx.size()));
}

void SdlPlatform::TurnedQuad(SDL_Texture* tex, const SDL_Rect& from, int texW, int texH, const SDL_FRect& dst,
                             SDL_FPoint centre, float degrees, SDL_Color col) {
  // Two textured triangles: the software renderer maps them pixel by pixel, where its turned
  // copy makes and frees several surfaces a call.
  float a = -degrees * static_cast<float>(M_PI) / 180.0f;
  float ca = std::cos(a), sa = std::sin(a);
  const float ox = dst.x + centre.x, oy = dst.y + centre.y;
  auto vertex = [&](float x, float y, float u, float v) {
    SDL_Vertex out;
    float px = x - centre.x, py = y - centre.y;
    out.position = {ox + px * ca - py * sa, oy + px * sa + py * ca};
    out.color = col;
    out.tex_coord = {u, v};
    return out;
  };
  const float u0 = static_cast<float>(from.x) / texW, u1 = static_cast<float>(from.x + from.w) / texW;
  const float v0 = static_cast<float>(from.y) / texH, v1 = static_cast<float>(from.y + from.h) / texH;
  const SDL_Vertex verts[4] = {vertex(0, 0, u0, v0), vertex(dst.w, 0, u1, v0), vertex(dst.w, dst.h, u1, v1),
                               vertex(0, dst.h, u0, v1)};
  const int idx[6] = {0, 1, 2, 0, 2, 3};
  SDL_SetTextureColorMod(tex, 255, 255, 255);
  SDL_SetTextureAlphaMod(tex, 255);
  SDL_RenderGeometry(mRenderer, tex, verts, 4, idx, 6);
}

void SdlPlatform::DrawSprite(const engine::DrawCmd& c, const ViewMapping& m) {
  if (!c.sprite || FilledAway(c)) return;
  const SpriteTex& t = Sprite(*c.sprite);
  if (!t.texture && !t.surface) return;
  if (c.fillMethod == engine::FillMethod::Radial360 && c.fill < 1) {
    engine::Vec2 outline[8];
    int n = RadialOutline(c, outline);
    if (SDL_Texture* tex = TextureOf(t)) DrawFan(c, m, tex, outline, n, false);
    return;
  }
  SDL_Color col = ToSdl(c.color);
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
    // A passing draw scale goes to the renderer: a copy scaled once per frame size would be
    // made afresh in every frame of it.
    const bool white = col.r == 255 && col.g == 255 && col.b == 255;
    const bool plain = white && col.a == 255 && c.drawScale == 1;
    const bool wholeSprite =
        src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h && whole.w > 0 && whole.h > 0;
    SDL_Surface* blit = nullptr;
    SDL_Rect from = src;
    if (t.surface && plain && whole.w == src.w && whole.h == src.h) {
      blit = t.surface;
    } else if (t.surface && plain && wholeSprite && mComposingStill && mSurface) {
      // Drawn once into the still layer, which then holds it: a kept, run-length coded copy
      // of a screen-sized picture would only add to the memory's peak.
      StretchOnce(*c.sprite, t, whole);
      return;
    } else if (t.surface && plain && wholeSprite) {
      // A whole sprite drawn at another size: scale it once, then copy it like a native one.
      blit = Scaled(*c.sprite, t, whole.w, whole.h);
      from = SDL_Rect{0, 0, whole.w, whole.h};
    } else if (t.surface && white && wholeSprite && mSurface) {
      // Fading or coming in: a plain copy at this size, blended as it is copied. A passing scale
      // is drawn in steps of 1/32, so the few copies it needs serve every entrance.
      SDL_Rect at = whole;
      if (c.drawScale > 0 && c.drawScale != 1) {
        const float f = std::round(c.drawScale * 32) / 32 / c.drawScale;
        at.w = static_cast<int>(std::lround(whole.w * f));
        at.h = static_cast<int>(std::lround(whole.h * f));
        at.x = whole.x + (whole.w - at.w) / 2;
        at.y = whole.y + (whole.h - at.h) / 2;
      }
      SDL_Surface* source = at.w > 0 && at.h > 0 ? Readable(t) : nullptr;
      if (PlainArgb(source) && (at.w != t.w || at.h != t.h)) {
        // A large picture passing at another size is stretched as it is blended: two panels
        // coming in or going out at once then hold no copy at all.
        SDL_RenderFlush(mRenderer);
        StretchBlendOnto(source, mSurface, at, SDL_Rect{mClip[0], mClip[1], mClip[2], mClip[3]}, col.a);
        return;
      }
      if (SDL_Surface* passing = at.w > 0 && at.h > 0 ? Passing(*c.sprite, t, at.w, at.h) : nullptr) {
        SDL_RenderFlush(mRenderer);
        BlendOnto(passing, mSurface, at, SDL_Rect{mClip[0], mClip[1], mClip[2], mClip[3]}, col.a);
        return;
      }
    }
    if (blit && wholeSprite && PlainArgb(blit) && DirectToSurface()) {
      // Held plain (Readable): blended like its fades and entrances, so the last step of one
      // and the rest look the same.
      SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
      SDL_GetSurfaceBlendMode(blit, &mode);
      if (mode == SDL_BLENDMODE_BLEND) {
        SDL_RenderFlush(mRenderer);
        BlendOnto(blit, mSurface, whole, SDL_Rect{mClip[0], mClip[1], mClip[2], mClip[3]}, 255);
        return;
      }
    }
    if (blit) {
      // Straight onto the headless surface, after whatever the renderer still has queued.
      SDL_RenderFlush(mRenderer);
      SDL_Rect clip{mClip[0], mClip[1], mClip[2], mClip[3]};
      SDL_SetClipRect(mSurface, &clip);
      SDL_BlitSurface(blit, &from, mSurface, &whole);
    } else if (SDL_Texture* tex = TextureOf(t)) {
      SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
      SDL_SetTextureAlphaMod(tex, col.a);
      SDL_RenderCopyF(mRenderer, tex, &src, &dst);
    }
  } else {
    // Turn about the whole image's centre, not the filled part's.
    engine::Vec2 pc = m.WorldToPixel(c.cx, c.cy);
    SDL_FPoint centre{pc.x - dst.x, pc.y - dst.y};
    SDL_Texture* tex = nullptr;
    SDL_Rect from = src;
    int r4w = 0, r4h = 0;
    // The software renderer scales before it turns, every time: a whole sprite drawn at a third of
    // its size or less (a burst's tiles) turns from a copy a quarter its size.
    if (t.surface && src.x == 0 && src.y == 0 && src.w == t.w && src.h == t.h && dst.w * 3 <= t.w &&
        dst.h * 3 <= t.h) {
      if (const Reduced* r = Quarter(*c.sprite, t)) {
        tex = r->texture;
        from = SDL_Rect{0, 0, r->w, r->h};
        r4w = r->w;
        r4h = r->h;
      }
    }
    const Reduced* small = tex ? &mQuarters.find(*c.sprite)->second : nullptr;
    if (small && small->surface && DirectToSurface()) {
      SDL_RenderFlush(mRenderer);
      TurnedOnto(small->surface, mSurface, dst, c.rotation, col, SDL_Rect{mViewX, mViewY, mViewW, mViewH});
    } else if (tex) {
      TurnedQuad(tex, from, r4w, r4h, dst, centre, c.rotation, col);
    } else if ((tex = TextureOf(t))) {
      SDL_SetTextureColorMod(tex, col.r, col.g, col.b);
      SDL_SetTextureAlphaMod(tex, col.a);
      SDL_RenderCopyExF(mRenderer, tex, &from, &dst, -c.rotation, &centre, SDL_FLIP_NONE);
    }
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
    // The (cropped) shape's centre, turned with the command about the command's centre.
    float mx = (k.x0 + k.x1) / 2, my = (k.y0 + k.y1) / 2;
    float a = c.rotation * static_cast<float>(M_PI) / 180.0f;
    const float cx = c.cx + mx * std::cos(a) - my * std::sin(a),
                cy = c.cy + mx * std::sin(a) + my * std::cos(a);
    const float pw = (k.x1 - k.x0) * m.scale, ph = (k.y1 - k.y0) * m.scale;
    const float pr = std::min({c.cornerRadius * m.scale, pw / 2, ph / 2});
    const Mask* turned = c.rotation != 0 ? RoundedMask(pw, ph, pr) : nullptr;
    SDL_Texture* mask = turned ? turned->texture : nullptr;
    if (turned && turned->surface && DirectToSurface()) {
      SDL_RenderFlush(mRenderer);
      engine::Vec2 pc = m.WorldToPixel(cx, cy);
      TurnedOnto(turned->surface, mSurface, SDL_FRect{pc.x - pw / 2, pc.y - ph / 2, pw, ph}, c.rotation,
                 ToSdl(c.color), SDL_Rect{mViewX, mViewY, mViewW, mViewH});
      return;
    }
    if (mask) {
      // Turned (a burst's particles): one small mask, turned and scaled by the renderer.
      SDL_Color col = ToSdl(c.color);
      engine::Vec2 pc = m.WorldToPixel(cx, cy);
      SDL_FRect dst{pc.x - pw / 2, pc.y - ph / 2, pw, ph};
      int tw = 0, th = 0;
      SDL_QueryTexture(mask, nullptr, nullptr, &tw, &th);
      TurnedQuad(mask, SDL_Rect{0, 0, tw, th}, tw, th, dst, SDL_FPoint{pw / 2, ph / 2}, c.rotation, col);
      return;
    }
    if (c.rotation == 0) {
      // Upright: the body as three plain rectangles (the renderer's fastest blend) and the four
      // corners as the quarters of one small round mask.
      engine::Vec2 pc = m.WorldToPixel(cx, cy);
      const int l = static_cast<int>(std::lround(pc.x - pw / 2)),
                t = static_cast<int>(std::lround(pc.y - ph / 2));
      const int rgt = static_cast<int>(std::lround(pc.x + pw / 2)),
                b = static_cast<int>(std::lround(pc.y + ph / 2));
      const int r = std::min({static_cast<int>(std::lround(pr)), (rgt - l) / 2, (b - t) / 2});
      const std::vector<Uint8>* cover = r > 0 && DirectToSurface() ? &CornerCover(r) : nullptr;
      SDL_Texture* round = r > 0 && !cover
                               ? MaskTexture(RoundedMask(2.0f * r, 2.0f * r, static_cast<float>(r), true))
                               : nullptr;
      if (rgt > l && b > t && (r == 0 || round || cover)) {
        SDL_Color col = ToSdl(c.color);
        SDL_SetRenderDrawBlendMode(mRenderer, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(mRenderer, col.r, col.g, col.b, col.a);
        SDL_Rect body[3] = {{l + r, t, rgt - l - 2 * r, b - t},
                            {l, t + r, r, b - t - 2 * r},
                            {rgt - r, t + r, r, b - t - 2 * r}};
        FillRects(body, r > 0 ? 3 : 1, col);
        if (cover) {
          // Headless: the corners blended straight into the frame, as the tinted mask would be.
          SDL_RenderFlush(mRenderer);
          const SDL_Rect view{mViewX, mViewY, mViewW, mViewH};
          const CoverBlend blend(col);
          const SDL_Point from[4] = {{0, 0}, {r, 0}, {0, r}, {r, r}};
          const SDL_Point to[4] = {{l, t}, {rgt - r, t}, {l, b - r}, {rgt - r, b - r}};
          for (int q = 0; q < 4; ++q) {
            const SDL_Rect at{to[q].x, to[q].y, r, r};
            SDL_Rect area;
            if (!SDL_IntersectRect(&at, &view, &area)) continue;
            for (int y = area.y; y < area.y + area.h; ++y)
              BlendCovered(
                  reinterpret_cast<Uint32*>(static_cast<Uint8*>(mSurface->pixels) + y * mSurface->pitch) +
                      area.x,
                  cover->data() + (from[q].y + y - at.y) * 2 * r + from[q].x + area.x - at.x, area.w, blend);
          }
        }
        if (round) {
          SDL_SetTextureColorMod(round, col.r, col.g, col.b);
          SDL_SetTextureAlphaMod(round, col.a);
          const SDL_Rect quarters[4][2] = {{{0, 0, r, r}, {l, t, r, r}},
                                           {{r, 0, r, r}, {rgt - r, t, r, r}},
                                           {{0, r, r, r}, {l, b - r, r, r}},
                                           {{r, r, r, r}, {rgt - r, b - r, r, r}}};
          for (const auto& q : quarters) SDL_RenderCopy(mRenderer, round, &q[0], &q[1]);
        }
        return;
      }
    }
    constexpr int kMax = 64;
    engine::Vec2 outline[kMax];
    int n = RoundedOutline(k.x0, k.x1, k.y0, k.y1, c.cornerRadius, m.scale, outline, kMax);
    // The fan's centre must lie inside the (cropped) shape, so shift the outline to it.
    engine::DrawCmd shifted = c;
    shifted.cx = cx;
    shifted.cy = cy;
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
  if (mSurface && col.a < 255) {
    // The renderer cuts a rectangle to whole pixels by truncation; so does this.
    SDL_Rect whole{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                   static_cast<int>(r.h)};
    FillRects(&whole, 1, col);
    return;
  }
  SDL_RenderFillRectF(mRenderer, &r);
}

namespace {

// Mask sizes in steps that grow with the size, so that shapes that grow or shrink every frame (a
// burst's particles) share a few masks, each drawn at most about 6 % away from its own size.
int MaskStep(float px) {
  int n = std::max(1, static_cast<int>(std::ceil(px)));
  int step = n <= 32 ? 1 : n <= 128 ? 4 : n <= 512 ? 16 : 64;
  return (n + step - 1) / step * step;
}

}  // namespace

void SdlPlatform::FreeMask(Mask& m) {
  if (m.texture) SDL_DestroyTexture(m.texture);
  if (m.surface) SDL_FreeSurface(m.surface);
  m = Mask{};
}

const SdlPlatform::Mask* SdlPlatform::RoundedMask(float w, float h, float r, bool exact) {
  if (!(w >= 1 && h >= 1) || w > 4096 || h > 4096) return nullptr;
  const int mw = exact ? static_cast<int>(std::lround(w)) : MaskStep(w),
            mh = exact ? static_cast<int>(std::lround(h)) : MaskStep(h);
  // The radius scaled with the mask, in half pixels.
  const float mr = std::min({r * std::min(mw / w, mh / h), mw / 2.0f, mh / 2.0f});
  const int halves = static_cast<int>(std::lround(mr * 2));
  const uint64_t key = (uint64_t(mw) << 40) | (uint64_t(mh) << 20) | uint64_t(halves);
  if (mw < 1 || mh < 1) return nullptr;
  auto it = mMasks.find(key);
  if (it != mMasks.end()) {
    it->second.lastUsed = mFrame;
    return it->second.texture ? &it->second : nullptr;
  }
  if (mMasks.size() >= 256) {
    for (auto& [k, mask] : mMasks) FreeMask(mask);
    mMasks.clear();
  }
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, mw, mh, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Texture* t = nullptr;
  if (s) {
    const float rad = halves / 2.0f;
    for (int y = 0; y < mh; ++y) {
      auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
      for (int x = 0; x < mw; ++x) row[x] = (Uint32{RoundedCover(x, y, mw, mh, rad)} << 24) | 0xffffffu;
    }
    t = SDL_CreateTextureFromSurface(mRenderer, s);
    // Drawing into a surface, the picture is kept too, to be turned into the frame directly.
    if (!t || !DirectToSurface()) {
      SDL_FreeSurface(s);
      s = nullptr;
    }
    if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
  }
  Mask& kept = mMasks[key];
  kept = Mask{t, s, mFrame};
  return t ? &kept : nullptr;
}

void SdlPlatform::EvictUnused() {
#if defined(__GLIBC__)
  const size_t held = mSprites.size() + mScaled.size() + mMasks.size() + mTexts.GetStats().entries;
#endif
  if (mFrame % 60 == 0) mTexts.Evict(mFrame, NowMs());
  // The pictures of a screen left ten seconds ago, and the large ones of a panel closed half a
  // second ago: read again in a few milliseconds should they come back, so not kept for the rest
  // of the session (two panels held plain are over 6 MiB).
  for (auto it = mSprites.begin(); it != mSprites.end();) {
    const bool large = size_t(it->second.w) * size_t(it->second.h) * 4 >= kHeldPlainBytes;
    if (it->second.quick && mFrame - it->second.lastUsed > (large ? 30u : 600u)) {
      if (it->second.texture) SDL_DestroyTexture(it->second.texture);
      if (it->second.surface) SDL_FreeSurface(it->second.surface);
      it = mSprites.erase(it);
    } else {
      ++it;
    }
  }
  // Scaled copies of sprites no longer drawn at that size (a tile in the middle of a merge's
  // scaling) and masks of shapes no longer drawn (a burst that has played out) go after a
  // second: they are many sizes, each used for a moment.
  for (auto it = mScaled.begin(); it != mScaled.end();) {
    if (mFrame - it->second.lastUsed > 60) {
      if (it->second.surface) SDL_FreeSurface(it->second.surface);
      it = mScaled.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = mMasks.begin(); it != mMasks.end();) {
    if (mFrame - it->second.lastUsed > 60) {
      FreeMask(it->second);
      it = mMasks.erase(it);
    } else {
      ++it;
    }
  }
#if defined(__GLIBC__)
  // Small pictures and texts let go leave whole free pages inside the heap, which glibc keeps.
  if (mSprites.size() + mScaled.size() + mMasks.size() + mTexts.GetStats().entries < held) malloc_trim(0);
#endif
}

bool SdlPlatform::DirectToSurface() const {
  return mSurface && mSurface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(mSurface);
}

const std::vector<Uint8>& SdlPlatform::CornerCover(int r) {
  auto it = mCorners.find(r);
  if (it != mCorners.end()) return it->second;
  // A growing glow passes through many radii; a handful of kilobytes each.
  if (mCorners.size() >= 128) mCorners.clear();
  std::vector<Uint8> cover(static_cast<size_t>(4 * r * r));
  for (int y = 0; y < 2 * r; ++y)
    for (int x = 0; x < 2 * r; ++x)
      cover[static_cast<size_t>(y * 2 * r + x)] = RoundedCover(x, y, 2 * r, 2 * r, static_cast<float>(r));
  return mCorners.emplace(r, std::move(cover)).first->second;
}

void SdlPlatform::FillRects(const SDL_Rect* rects, int n, SDL_Color col) {
  if (col.a == 255 || !DirectToSurface()) {
    SDL_SetRenderDrawBlendMode(mRenderer, col.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(mRenderer, col.r, col.g, col.b, col.a);
    SDL_RenderFillRects(mRenderer, rects, n);
    return;
  }
  // Headless, translucent: blended straight into the surface with the renderer's own arithmetic
  // (premultiplied colour, x * (255 - a) / 255), in a loop the compiler can widen. A burst's
  // glow covers a million and a half pixels a frame.
  SDL_RenderFlush(mRenderer);
  const unsigned a = col.a;
  const Uint32 premul = (a << 24) | ((col.r * a / 255) << 16) | ((col.g * a / 255) << 8) | (col.b * a / 255);
  const SDL_Rect view{mViewX, mViewY, mViewW, mViewH};
  for (int i = 0; i < n; ++i) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&rects[i], &view, &r)) continue;
    for (int y = r.y; y < r.y + r.h; ++y)
      BlendRun(reinterpret_cast<Uint32*>(static_cast<Uint8*>(mSurface->pixels) + y * mSurface->pitch) + r.x,
               r.w, a, premul);
  }
}

const TextCache::Entry* SdlPlatform::TextOf(const engine::DrawCmd& c, const ViewMapping& m, int* boxWidth) {
  const engine::Text* t = c.text;
  if (c.kind != engine::DrawCmd::Kind::Text || !t || t->text.empty()) return nullptr;
  int px = static_cast<int>(std::lround(t->fontSize * c.textScale * m.scale));
  if (px < 1) return nullptr;
  // Made at the still size and scaled on the way, so a press or an entrance renders no new text.
  const float ds = c.drawScale > 0 ? c.drawScale : 1;
  int boxW = static_cast<int>(std::lround(c.w / ds * m.scale)),
      boxH = static_cast<int>(std::lround(c.h / ds * m.scale));
  if (boxWidth) *boxWidth = boxW;
  return mTexts.Get(t->text, px, t->bold, t->align, boxW, boxH, mFrame, NowMs());
}

void SdlPlatform::DrawText(const engine::DrawCmd& c, const ViewMapping& m) {
  const engine::Text* t = c.text;
  int boxW = 0;
  const TextCache::Entry* e = TextOf(c, m, &boxW);
  if (!e) return;
  const float ds = c.drawScale > 0 ? c.drawScale : 1;
  SDL_Color col = ToSdl(c.color);
  SDL_SetTextureColorMod(e->texture, col.r, col.g, col.b);
  SDL_SetTextureAlphaMod(e->texture, col.a);
  engine::Vec2 pc = m.WorldToPixel(c.cx, c.cy);
  if (ds != 1) {
    float dx = -e->w / 2.0f;
    if (t->align == engine::TextAlign::Left) dx = -boxW / 2.0f;
    if (t->align == engine::TextAlign::Right) dx = boxW / 2.0f - e->w;
    SDL_FRect dst{pc.x + dx * ds, pc.y - e->h * ds / 2.0f, e->w * ds, e->h * ds};
    SDL_FPoint centre{pc.x - dst.x, pc.y - dst.y};
    SDL_RenderCopyExF(mRenderer, e->texture, nullptr, &dst, -c.rotation, &centre, SDL_FLIP_NONE);
    return;
  }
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

void SdlPlatform::WaitForEvent(int milliseconds) {
  if (milliseconds <= 0) return;
  if (mHeadless || !mInited) {
    SDL_Delay(static_cast<Uint32>(milliseconds));
    return;
  }
  // Leaves the event queued for the next poll.
  SDL_WaitEventTimeout(nullptr, milliseconds);
}

void SdlPlatform::Present() {
  if (!mRenderer) return;
  if (mSurface) {
    SDL_RenderFlush(mRenderer);
    if (mWindow) {
      // The frame drawn in software, copied opaque into the window's own.
      SDL_Surface* out = SDL_GetWindowSurface(mWindow);
      SDL_BlendMode was = SDL_BLENDMODE_NONE;
      SDL_GetSurfaceBlendMode(mSurface, &was);
      SDL_SetSurfaceBlendMode(mSurface, SDL_BLENDMODE_NONE);
      if (out && SDL_BlitSurface(mSurface, nullptr, out, nullptr) == 0) SDL_UpdateWindowSurface(mWindow);
      SDL_SetSurfaceBlendMode(mSurface, was);
    }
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
  if (mSurface && mSurface->format->format == SDL_PIXELFORMAT_ARGB8888 && !SDL_MUSTLOCK(mSurface)) {
    // The frame is this surface: written from where it lies, with no copy.
    SDL_RenderFlush(mRenderer);
    return WritePngRgb(pngPath, static_cast<const uint32_t*>(mSurface->pixels), mSurface->w, mSurface->h,
                       mSurface->pitch, error);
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

// Never null, but the choice depends on the last Init, so the pointer should be fetched again
// after a restart. The backend belongs to this object.
engine::AudioBackend* SdlPlatform::Audio() {
  if (mUseMixer) return &mMixer;
  return &mNullAudio;
}

}  // namespace quorbit
