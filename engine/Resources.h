#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/Layout.h"
#include "engine/Math.h"

namespace engine {

struct Sprite {
  std::string path;  // "NormalNumber/Number3"
  std::string file;  // full file path of the PNG
  int width = 0, height = 0;
};

struct AudioClip {
  std::string path;  // "AudioClip/merge"
  std::string file;  // relative to Resources/, with extension: "AudioClip/merge.wav"
};

// Packaged resources under <assets>/Resources, addressed by path without extension.
// Loads are not cached here (the game's factories cache); a missing file gives nullptr.
class Resources {
 public:
  void SetRoot(const std::string& assetsDir);  // the folder holding Resources/ and Scenes/
  const std::string& AssetsDir() const { return mAssets; }

  std::shared_ptr<Sprite> LoadSprite(const std::string& path);        // "Sprite/..."
  std::shared_ptr<AudioClip> LoadAudioClip(const std::string& path);  // "AudioClip/..."
  // Layouts are parsed once and kept. A malformed file is logged (file and reason) and
  // gives nullptr.
  std::shared_ptr<Prefab> LoadPrefab(const std::string& path);  // "Prefab/..."
  std::string ScenePath(int index) const;
  // Native size of a sprite (path under Sprite/, no extension), read once; 0x0 when missing.
  Vec2 SpriteSize(const std::string& spritePath) const;

 private:
  std::string mAssets;
  std::map<std::string, std::shared_ptr<Prefab>> mPrefabs;
  mutable std::map<std::string, Vec2> mSizes;
};

}  // namespace engine
