#include "platform/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "platform/sdl/TtfApi.h"

namespace quorbit {

namespace {

bool FileExists(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// "DejaVuSans.ttf" -> "DejaVuSans-Bold.ttf", the usual name of a family's bold face.
std::string BoldSibling(const std::string& path) {
  size_t dot = path.rfind('.');
  size_t slash = path.rfind('/');
  // A dot before the last slash belongs to a folder, so "/a.b/font" becomes "/a.b/font-Bold".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + "-Bold";
  return path.substr(0, dot) + "-Bold" + path.substr(dot);
}

}  // namespace

void TextCache::FaceFile::Load(const std::string& path) {
  Drop();
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
    void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (p != MAP_FAILED) {
      data = p;
      size = static_cast<size_t>(st.st_size);
      mapped = true;
    }
  }
  ::close(fd);
}

void TextCache::FaceFile::Drop() {
  if (mapped) ::munmap(const_cast<void*>(data), size);
  data = nullptr;
  size = 0;
  mapped = false;
}

TTF_Font* TextCache::Open(bool boldFace, int pixelSize) {
  const TtfApi* ttf = Ttf();
  if (!ttf) return nullptr;
  const FaceFile& f = boldFace ? mBoldFace : mFace;
  if (!f.data) return ttf->OpenFont((boldFace ? mBoldPath : mFontPath).c_str(), pixelSize);
  SDL_RWops* rw = SDL_RWFromConstMem(f.data, static_cast<int>(f.size));
  return rw ? ttf->OpenFontRW(rw, 1, pixelSize) : nullptr;
}

TextCache::~TextCache() {
  Release();
}

void TextCache::Release() {
  Clear();
  for (auto& [k, f] : mFonts)
    if (f) Ttf()->CloseFont(f);  // a font was opened, so the library is there
  mFonts.clear();
  mFace.Drop();  // after the fonts that read it
  mBoldFace.Drop();
  mFontOk = false;
}

bool TextCache::SetFont(const std::string& path) {
  Release();
  mFontPath = path;
  std::string bold = BoldSibling(path);
  mBoldPath = FileExists(bold) ? bold : std::string();
  mFace.Load(path);
  if (!mBoldPath.empty()) mBoldFace.Load(mBoldPath);
  TTF_Font* probe = Open(false, 16);
  if (!probe) {
    engine::Log::Error("cannot open font " + path + " (" + TTF_GetError() + "); texts will not be drawn");
    return false;
  }
  mFonts[{16, false}] = probe;
  mFontOk = true;
  return true;
}

void TextCache::SetRenderer(SDL_Renderer* r) {
  // Textures belong to the renderer that made them, so they are destroyed before the switch.
  Clear();
  mRenderer = r;
}

TTF_Font* TextCache::Font(int pixelSize, bool bold) {
  auto key = std::make_pair(pixelSize, bold);
  auto it = mFonts.find(key);
  if (it != mFonts.end()) return it->second;
  bool ownFace = bold && !mBoldPath.empty();
  TTF_Font* f = Open(ownFace, pixelSize);
  if (f && bold && !ownFace) Ttf()->SetFontStyle(f, TTF_STYLE_BOLD);
  if (!f) engine::Log::Error("cannot open font " + mFontPath + " at size " + std::to_string(pixelSize));
  mFonts[key] = f;
  return f;
}

TextCache::Entry TextCache::Render(const std::string& text, int pixelSize, bool bold,
                                   engine::TextAlign align) {
  Entry e;
  TTF_Font* font = Font(pixelSize, bold);
  if (!font || !mRenderer) return e;
  const SDL_Color white{255, 255, 255, 255};

  std::vector<SDL_Surface*> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // An empty line renders as nothing but still takes its height.
    lines.push_back(line.empty() ? nullptr : Ttf()->RenderUTF8_Blended(font, line.c_str(), white));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }

  SDL_Surface* out = nullptr;
  bool ownOut = true;
  if (lines.size() == 1) {
    out = lines[0];
    ownOut = false;
  } else {
    int skip = Ttf()->FontLineSkip(font);
    int w = 1;
    for (auto* s : lines)
      if (s) w = std::max(w, s->w);
    int h = skip * static_cast<int>(lines.size() - 1) + Ttf()->FontHeight(font);
    out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
      SDL_FillRect(out, nullptr, 0);
      for (size_t i = 0; i < lines.size(); ++i) {
        SDL_Surface* s = lines[i];
        if (!s) continue;
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        SDL_Rect dst{0, static_cast<int>(i) * skip, s->w, s->h};
        if (align == engine::TextAlign::Center) dst.x = (w - s->w) / 2;
        if (align == engine::TextAlign::Right) dst.x = w - s->w;
        SDL_BlitSurface(s, nullptr, out, &dst);
      }
    }
  }
  if (out) {
    e.texture = SDL_CreateTextureFromSurface(mRenderer, out);
    if (e.texture) {
      e.w = out->w;
      e.h = out->h;
      SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
    }
  }
  if (ownOut && out) SDL_FreeSurface(out);
  for (auto* s : lines)
    if (s) SDL_FreeSurface(s);
  ++mStats.renders;
  return e;
}

// The result points into the cache, so use it before the next Evict, Clear, SetFont or
// SetRenderer.
const TextCache::Entry* TextCache::Get(const std::string& text, int pixelSize, bool bold,
                                       engine::TextAlign align, int boxW, int boxH, uint64_t frame,
                                       uint64_t nowMs) {
  if (!mFontOk || !mRenderer || text.empty() || pixelSize <= 0) return nullptr;
  mKey.clear();
  mKey += text;
  mKey += '\0';
  mKey += std::to_string(pixelSize);
  mKey += bold ? 'b' : 'r';
  mKey += static_cast<char>('0' + static_cast<int>(align));
  mKey += std::to_string(boxW);
  mKey += 'x';
  mKey += std::to_string(boxH);
  auto it = mEntries.find(mKey);
  if (it == mEntries.end()) {
    it = mEntries.emplace(mKey, Render(text, pixelSize, bold, align)).first;
  } else {
    ++mStats.hits;
  }
  it->second.lastFrame = frame;
  it->second.lastMs = nowMs;
  // A failed render stays cached without a texture and gives nullptr until it is evicted or
  // cleared.
  return it->second.texture ? &it->second : nullptr;
}

bool TextCache::Measure(const std::string& text, int pixelSize, bool bold, int* w, int* h) {
  TTF_Font* font = mFontOk && pixelSize > 0 ? Font(pixelSize, bold) : nullptr;
  if (!font) return false;
  int widest = 0, lines = 0;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    int lw = 0, lh = 0;
    if (!line.empty() && Ttf()->SizeUTF8(font, line.c_str(), &lw, &lh) == 0) widest = std::max(widest, lw);
    ++lines;
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  *w = widest;
  *h = Ttf()->FontLineSkip(font) * (lines - 1) + Ttf()->FontHeight(font);
  return true;
}

void TextCache::Evict(uint64_t frame, uint64_t nowMs, uint64_t frames, uint64_t ms) {
  for (auto it = mEntries.begin(); it != mEntries.end();) {
    const Entry& e = it->second;
    // Both limits must be reached: with 60 frames and 1000 ms, an entry idle for 70 frames but 500
    // ms stays. The differences are unsigned, so neither counter may run backwards.
    if (frame - e.lastFrame >= frames && nowMs - e.lastMs >= ms) {
      if (e.texture) SDL_DestroyTexture(e.texture);
      it = mEntries.erase(it);
      ++mStats.evictions;
    } else {
      ++it;
    }
  }
}

void TextCache::Clear() {
  for (auto& [k, e] : mEntries)
    if (e.texture) SDL_DestroyTexture(e.texture);
  mEntries.clear();
}

TextCache::Stats TextCache::GetStats() const {
  Stats s = mStats;
  s.entries = mEntries.size();
  return s;
}

}  // namespace quorbit
