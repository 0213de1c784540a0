#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/Drawables.h"

struct SDL_Renderer;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace quorbit {

// Text drawn once into a texture and reused until what it shows changes. Glyphs are rendered
// white; the colour is applied when drawing, so fades and colour tweens cost no re-render.
class TextCache {
 public:
  struct Stats {
    size_t entries = 0;
    uint64_t renders = 0;    // textures made
    uint64_t hits = 0;       // draws served from the cache
    uint64_t evictions = 0;  // entries dropped after going unused
  };
  struct Entry {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    uint64_t lastFrame = 0;
    uint64_t lastMs = 0;
  };

  TextCache() = default;
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // Opens the face now so a bad path is reported at start-up, once. False if it cannot be used.
  bool SetFont(const std::string& path);
  bool FontOk() const { return mFontOk; }
  // Textures belong to a renderer: changing it drops them all.
  void SetRenderer(SDL_Renderer* r);

  // The texture for a text at a pixel size; nullptr when there is nothing to draw (no font,
  // empty text). boxW/boxH are the pixel box the text is placed in.
  const Entry* Get(const std::string& text, int pixelSize, bool bold, engine::TextAlign align, int boxW,
                   int boxH, uint64_t frame, uint64_t nowMs);
  // The pixel size the text takes when drawn (widest line; lines times the line skip). Needs
  // no renderer, so layouts can be checked without a window. False without a font.
  bool Measure(const std::string& text, int pixelSize, bool bold, int* w, int* h);
  // Drops entries that went unused for at least `frames` frames and `ms` milliseconds.
  void Evict(uint64_t frame, uint64_t nowMs, uint64_t frames = 180, uint64_t ms = 3000);
  void Clear();
  // Closes the fonts too (before TTF_Quit); SetFont opens them again.
  void Release();
  Stats GetStats() const;

 private:
  // A face's file held in memory once, so each size opens from it without reading the file again
  // in small pieces (over a thousand reads and seeks a start).
  struct FaceFile {
    const void* data = nullptr;
    size_t size = 0;
    bool mapped = false;
    void Load(const std::string& path);
    void Drop();
  };
  TTF_Font* Font(int pixelSize, bool bold);
  TTF_Font* Open(bool boldFace, int pixelSize);
  Entry Render(const std::string& text, int pixelSize, bool bold, engine::TextAlign align);

  SDL_Renderer* mRenderer = nullptr;
  std::string mFontPath, mBoldPath;
  FaceFile mFace, mBoldFace;
  bool mFontOk = false;
  std::map<std::pair<int, bool>, TTF_Font*> mFonts;
  std::unordered_map<std::string, Entry> mEntries;
  std::string mKey;
  Stats mStats;
};

}  // namespace quorbit
