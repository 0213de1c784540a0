#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/DrawList.h"
#include "engine/Math.h"
#include "platform/sdl/MixerAudio.h"
#include "platform/sdl/TextCache.h"
#include "platform/sdl/ViewMapping.h"
#include "platform/sdl/WindowPlacement.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Rect;
struct SDL_FRect;
struct SDL_FPoint;
struct SDL_Color;
union SDL_Event;

namespace engine {
class Engine;
}

namespace quorbit {

struct PlatformOptions {
  bool headless = false;
  int width = 540, height = 960;  // window size in points, or the headless surface in pixels
  std::string fontPath;           // empty = DejaVu Sans from the system
  std::string assetsDir;          // the folder holding Resources/
  std::string title = "Quorbit";
  // Window mode: draw each frame into a texture first, so a screenshot can still read it after
  // it was presented (the script driver). Costs a full-screen copy a frame; off otherwise.
  bool keepFrames = false;
  // Window mode: a size that fits the screen instead of width x height, at the remembered place
  // when that still fits a display.
  bool fitWindow = false;
  std::optional<WindowRect> rememberedWindow;
};

// The SDL side of the game: window or headless surface, input, lifecycle, drawing and sound.
class SdlPlatform {
 public:
  static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  SdlPlatform();
  ~SdlPlatform();
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  // Window mode without a usable display fails with "no display available".
  bool Init(const PlatformOptions& o, std::string* error);
  void Shutdown();
  bool Headless() const { return mHeadless; }

  // Turns pending SDL events into engine input and notifications. quitRequested becomes true
  // on a window close, SDL_QUIT or a SIGINT/SIGTERM received since Init.
  void PollEvents(engine::Engine& e, bool& quitRequested);
  // The app leaving (false) or coming back to (true) the foreground, told by a host that sees it
  // before SDL's next event poll: the game pauses or resumes at once.
  void SetVisible(engine::Engine& e, bool visible);
  // "escape", "back", "space"; without a callback keys go to the engine directly.
  std::function<void(const std::string&)> onKey;
  // F12 in a window: the player asks for a screenshot (the game never sees the key).
  std::function<void()> onScreenshotKey;

  // Draws a frame, back to front, into the letterboxed view. Without a view size, the current
  // engine's is used (1080 x 1920 when there is none).
  void Render(const engine::DrawList& list);
  void Render(const engine::DrawList& list, engine::Vec2 viewSize);
  void Present();
  // Whether the frame last rendered can still be read back (headless, or drawn through a kept
  // target); otherwise a screenshot must render it again.
  bool KeepsFrame() const { return mSurface != nullptr || mTarget != nullptr; }
  // A window drawn like the headless frame, into a surface copied to the window: chosen where the
  // GL would be drawn by the processor anyway (QUORBIT_SOFT_FRAME=1 or 0 decides instead).
  bool SoftFrame() const { return mSoftFrame; }
  // Sleeps until an event arrives (left queued for PollEvents) or the time is up.
  void WaitForEvent(int milliseconds);
  // The frame last rendered, as a PNG.
  bool Screenshot(const std::string& pngPath, std::string* error);

  engine::AudioBackend* Audio();

  // Drawable size in pixels (the window's, high-DPI aware, or the headless surface's).
  int PixelWidth() const { return mPixelW; }
  int PixelHeight() const { return mPixelH; }
  ViewMapping Mapping(engine::Vec2 viewSize) const { return ViewMapping::Fit(mPixelW, mPixelH, viewSize); }

  static bool QuitSignalled();
  // The window (nullptr headless), for the app's own window settings.
  SDL_Window* Window() const { return mWindow; }
  // The window's place when it is not fullscreen (the last one before it went fullscreen);
  // false headless.
  bool WindowedPlace(WindowRect& place) const;
  // Desktop fullscreen and back (F11, Alt+Enter); the view stays letterboxed.
  void ToggleFullscreen();
  bool Fullscreen() const;

  engine::Color letterboxColor{0.04f, 0.04f, 0.06f, 1};
  engine::Color viewBackground{0.13f, 0.14f, 0.2f, 1};

  TextCache::Stats TextStats() const { return mTexts.GetStats(); }
  uint64_t FramesRendered() const { return mFrame; }
  // Sprite copies kept at other sizes (scaled, reduced) and shape masks, for the next frames.
  size_t KeptCopies() const { return mScaled.size() + mQuarters.size() + mMasks.size(); }
  // How often the still layer (the leading commands marked still) was composed anew.
  uint64_t StillLayerBuilds() const { return mStillBuilds; }
  // The bytes of the plain copies kept for fades and entrances.
  size_t PassingBytes() const { return mPassingBytes; }
  // Sprites held decoded (as a surface or a texture).
  size_t KeptSprites() const { return mSprites.size(); }

 private:
  struct SpriteTex {
    SDL_Texture* texture = nullptr;  // window: the sprite; headless: made when first needed
    SDL_Surface* surface = nullptr;  // headless: the sprite, run-length coded for plain blits
    int w = 0, h = 0;                // both null: missing, reported once
    bool quick = false;              // read from its pixel file: cheap to read again
    uint64_t lastUsed = 0;           // the last frame that drew it
  };
  SDL_Texture* TextureOf(const SpriteTex& t);
  // The game's clock where there is a game (a script runs it faster than the wall clock), for
  // how long a kept text went unused.
  uint64_t NowMs() const;
  // The sprite's pixels to be read one by one (a stretch, a fade, an entrance). From its first
  // such use a large one is held plain in the frame's format in place of its run-length form
  // (about the same size for a mostly opaque panel), so no further use copies it; a small one
  // (a tile, copied plain far more often than read) stays coded and is converted for each use.
  SDL_Surface* Readable(const SpriteTex& t);
  static constexpr size_t kHeldPlainBytes = 256 << 10;
  bool InitWindow(const PlatformOptions& o, std::string* error);
  bool InitHeadless(const PlatformOptions& o, std::string* error);
  static bool DrawsInSoftware(SDL_Renderer* r);
  // (Re)makes the window's software frame at the window's pixel size; false when it cannot.
  bool MakeSoftFrame();
  void UpdatePixelSize();
  void NoteWindowedPlace();
  void EnsureTarget();
  void HandleEvent(const SDL_Event& ev, engine::Engine& e, bool& quitRequested);
  void Pointer(engine::Engine& e, int type, float px, float py);
  void ReleasePointer(engine::Engine& e);
  void SetPaused(engine::Engine& e, bool paused);
  const SpriteTex& Sprite(const std::string& path);
  std::string SpriteFile(const std::string& path) const;
  // Takes the decoded image (nullptr: not loaded, reported) and keeps its texture.
  const SpriteTex& AddSprite(const std::string& path, SDL_Surface* decoded, bool quick, bool opaque);
  void ReleaseStillSprites(const engine::DrawList& list, size_t still);
  // Decodes, on several threads where there are any, the images this frame draws for the first time.
  void DecodeNewSprites(const engine::DrawList& list, size_t from, const ViewMapping& m);
  // A copy the decoding threads stretched for this frame's draw, handed over once (or null).
  SDL_Surface* TakePrescaled(const std::string& key);
  std::map<std::string, SDL_Surface*> mPrescaled;
  // Headless: a sprite pre-scaled to a pixel size, kept for the next frames (nullptr on failure).
  SDL_Surface* Scaled(const std::string& path, const SpriteTex& t, int w, int h);
  // A whole sprite stretched to `at` and blended into the frame with no copy kept.
  void StretchOnce(const std::string& path, const SpriteTex& t, const SDL_Rect& at);
  // The same, kept plain (not run-length coded) for copies with a passing opacity: a fade or a
  // popup's entrance. Short-lived, so the store is small and starts over when full.
  SDL_Surface* Passing(const std::string& path, const SpriteTex& t, int w, int h);
  void DrawOne(const engine::DrawCmd& c, const ViewMapping& m);
  // The view's background and the first `n` commands, from the still layer when they drew the
  // same last time, else drawn and kept.
  void DrawStill(const engine::DrawList& list, size_t n, const ViewMapping& m, const SDL_Rect& view);
  void FillView(const SDL_Rect& view);
  // A white rounded rectangle with soft edges, about w x h pixels (exactly, rounded, when
  // `exact`) with corner radius r, for the renderer to tint, scale and turn (nullptr when it
  // cannot be made).
  struct Mask {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;  // drawing into a surface: the same picture
    uint64_t lastUsed = 0;
  };
  const Mask* RoundedMask(float w, float h, float r, bool exact = false);
  static SDL_Texture* MaskTexture(const Mask* m) { return m ? m->texture : nullptr; }
  static void FreeMask(Mask& m);
  void EvictUnused();
  void DropStill();
  void DrawSprite(const engine::DrawCmd& c, const ViewMapping& m);
  void FillRects(const SDL_Rect* rects, int n, SDL_Color col);
  // Headless into a plain ARGB surface: pixels may be written straight into the frame.
  bool DirectToSurface() const;
  // The coverage of a 2r x 2r round mask, one byte a pixel, for corners blended in place.
  const std::vector<uint8_t>& CornerCover(int r);
  // `from` of the texture drawn into dst turned by `degrees` (counter-clockwise) about `centre`
  // (relative to dst's corner), tinted by col.
  void TurnedQuad(SDL_Texture* tex, const SDL_Rect& from, int texW, int texH, const SDL_FRect& dst,
                  SDL_FPoint centre, float degrees, SDL_Color col);
  void DrawRect(const engine::DrawCmd& c, const ViewMapping& m);
  void DrawText(const engine::DrawCmd& c, const ViewMapping& m);
  // The kept (or newly made) picture of a text command; boxWidth gets its box's pixel width.
  const TextCache::Entry* TextOf(const engine::DrawCmd& c, const ViewMapping& m, int* boxWidth = nullptr);
  // A convex outline (local world units around the command's centre) drawn as a fan from its
  // centre, textured with `tex` mapped over the command's whole w x h, or a plain colour.
  void DrawFan(const engine::DrawCmd& c, const ViewMapping& m, SDL_Texture* tex, const engine::Vec2* outline,
               int n, bool closed);

  bool mInited = false;
  bool mTtf = false;
  bool mFontsPending = false;  // set up at the first frame, once the font library has loaded
  std::string mFontPath;
  void EnsureFonts();
  bool mSignals = false;
  bool mHeadless = false;
  bool mKeepFrames = false;
  uint32_t mSdlFlags = 0;
  std::string mAssets;
  SDL_Window* mWindow = nullptr;
  SDL_Renderer* mRenderer = nullptr;
  SDL_Surface* mSurface = nullptr;  // the frame drawn in software: headless, or a soft window's
  bool mSoftFrame = false;
  SDL_Texture* mTarget = nullptr;  // window mode: the frame, so a screenshot can read it after Present
  int mTargetW = 0, mTargetH = 0;
  int mViewX = 0, mViewY = 0, mViewW = 0, mViewH = 0;  // this frame's view in pixels
  int mClip[4] = {0, 0, 0, 0};                         // x, y, w, h: where the command being drawn may paint
  bool mClipped = false;                               // mClip is a command's clip, not the view
  int mPixelW = 0, mPixelH = 0;
  WindowRect mWindowed;
  bool mWindowMoved = false;  // since it was made
  std::map<std::string, SpriteTex> mSprites;
  struct Scaling {
    SDL_Surface* surface = nullptr;
    uint64_t lastUsed = 0;
  };
  std::map<std::string, Scaling> mScaled;
  std::map<uint64_t, Mask> mMasks;               // by quantized width, height and radius
  std::map<int, std::vector<uint8_t>> mCorners;  // headless: by radius in pixels
  struct Reduced {
    SDL_Texture* texture = nullptr;
    SDL_Surface* surface = nullptr;  // drawing into a surface: the same, to turn into it directly
    int w = 0, h = 0;
  };
  std::map<std::string, Reduced> mQuarters;  // headless: sprites at a quarter size, for small turned copies
  const Reduced* Quarter(const std::string& path, const SpriteTex& t);
  struct PassingCopy {
    SDL_Surface* surface = nullptr;
    uint64_t usedFrame = 0;  // the last frame that drew it
  };
  std::map<std::string, PassingCopy> mPassing;
  size_t mPassingBytes = 0;
  void DropPassing(bool all);
  std::map<std::string, PassingCopy>::iterator ErasePassing(std::map<std::string, PassingCopy>::iterator it);
  TextCache mTexts;
  uint64_t mFrame = 0;
  // The still layer: headless a copy of the view's pixels, in a window a render target.
  SDL_Surface* mStillSurface = nullptr;
  SDL_Texture* mStillTexture = nullptr;
  uint64_t mStillKey = 0;
  bool mStillValid = false;
  uint64_t mStillBuilds = 0;
  bool mComposingStill = false;  // headless: drawing the still layer's pictures, each once

  engine::NullAudioBackend mNullAudio;
  MixerAudio mMixer;
  bool mUseMixer = false;

  // The one touch: the mouse's left button or a single finger.
  enum class Touch { None, Mouse, Finger } mTouch = Touch::None;
  long long mFinger = 0;
  engine::Vec2 mLastPointer;
  bool mPaused = false, mWantPaused = false;
  int mFocus = -1;  // unknown until the first focus event
  bool mScreenSent = false;
};

}  // namespace quorbit
