/*
 * Finds packaged images, sounds and layouts by joining the assets root, an extension-free path and
 * an extension. Sprites and sounds come back as small descriptors with no pixels or samples read,
 * while layouts are parsed whole. Parsed layouts and sprite sizes are remembered by path until
 * SetRoot clears them.
 */
#include "engine/Resources.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/BoundedJson.h"
#include "engine/Log.h"

namespace engine {

namespace {
bool FileExists(const std::string& f) {
  struct stat st;
  return ::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Width and height from a PNG's IHDR, without decoding it.
bool PngSize(const std::string& file, int& w, int& h) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (!f) return false;
  unsigned char b[24];
  size_t n = std::fread(b, 1, sizeof b, f);
  std::fclose(f);
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (n < 24 || std::memcmp(b, sig, 8) != 0) return false;
  // PNG stores these numbers big-endian: bytes 0, 0, 1, 44 give 256 + 44 = 300.
  w = (b[16] << 24) | (b[17] << 16) | (b[18] << 8) | b[19];
  h = (b[20] << 24) | (b[21] << 16) | (b[22] << 8) | b[23];
  return w > 0 && h > 0;
}

std::string StripPrefix(const std::string& path, const char* prefix) {
  std::string p(prefix);
  return path.compare(0, p.size(), p) == 0 ? path.substr(p.size()) : path;
}
}  // namespace

void Resources::SetRoot(const std::string& assetsDir) {
  mAssets = assetsDir;
  // Both maps are keyed without the root, so entries kept from an earlier root would answer for
  // the wrong files.
  mPrefabs.clear();
  mSizes.clear();
}

std::shared_ptr<Sprite> Resources::LoadSprite(const std::string& path) {
  std::string file = mAssets + "/Resources/" + path + ".png";
  int w = 0, h = 0;
  if (!FileExists(file) || !PngSize(file, w, h)) return nullptr;
  auto s = std::make_shared<Sprite>();
  // SpriteSize looks sizes up without the prefix, so the entry made below must be keyed the same
  // way.
  s->path = StripPrefix(path, "Sprite/");
  s->file = file;
  s->width = w;
  s->height = h;
  mSizes[s->path] = Vec2{float(w), float(h)};
  return s;
}

Vec2 Resources::SpriteSize(const std::string& spritePath) const {
  auto it = mSizes.find(spritePath);
  if (it != mSizes.end()) return it->second;
  int w = 0, h = 0;
  Vec2 v;
  if (PngSize(mAssets + "/Resources/Sprite/" + spritePath + ".png", w, h)) v = Vec2{float(w), float(h)};
  // A failed read is stored as 0x0 too, so the file is not tried again until SetRoot, though a
  // later successful LoadSprite overwrites the entry.
  mSizes[spritePath] = v;
  return v;
}

std::shared_ptr<AudioClip> Resources::LoadAudioClip(const std::string& path) {
  // The order decides: .wav wins when both files exist.
  for (const char* ext : {".wav", ".ogg"}) {
    std::string rel = path + ext;
    if (FileExists(mAssets + "/Resources/" + rel)) {
      auto c = std::make_shared<AudioClip>();
      c->path = path;
      c->file = rel;
      return c;
    }
  }
  return nullptr;
}

std::shared_ptr<Prefab> Resources::LoadPrefab(const std::string& path) {
  auto it = mPrefabs.find(path);
  if (it != mPrefabs.end()) return it->second;
  std::string file = mAssets + "/Resources/" + path + ".json";
  std::shared_ptr<Prefab> result;
  std::ifstream in(file);
  // A file that cannot be opened gives null without a log line; bad content throws below and is
  // logged.
  if (in) {
    try {
      auto p = std::make_shared<Prefab>();
      std::stringstream text;
      text << in.rdbuf();
      switch (ParseBoundedJson(text.str(), p->root)) {
        case JsonRead::Ok:
          break;
        case JsonRead::NotJson:
          throw std::runtime_error("not valid JSON");
        case JsonRead::TooDeep:
          throw std::runtime_error("nested too deeply");
      }
      if (!p->root.is_object()) throw std::runtime_error("a layout must be a JSON object");
      p->path = path;
      size_t slash = path.find_last_of('/');
      p->name = slash == std::string::npos ? path : path.substr(slash + 1);
      result = p;
    } catch (const std::exception& e) {
      Log::Error(file + ": " + e.what());
    }
  }
  // Null is stored as well, so a malformed layout is parsed and logged once, and a file added
  // later stays unseen until SetRoot.
  mPrefabs[path] = result;
  return result;
}

std::string Resources::ScenePath(int index) const {
  return mAssets + "/Scenes/" + std::to_string(index) + ".json";
}

}  // namespace engine
