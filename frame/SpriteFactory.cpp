/*
 * Loads sprites singly or from a sheet description, and hands out sheet sprites by name.
 * LoadMultiSprites has to run before GetMultiOneSprite, which only looks in the cache and never
 * loads.
 */
#include "frame/SpriteFactory.h"

#include "engine/Engine.h"

namespace frame {

std::shared_ptr<engine::Sprite> SpriteFactory::Load(const std::string& fullPath) {
  return engine::Engine::Current().resources.LoadSprite(fullPath);
}

void SpriteFactory::LoadMultiSprites(const std::string& resourcePath) {
  std::string fullPath = loadPath + resourcePath;
  engine::Resources& res = engine::Engine::Current().resources;
  // The sheet is read through the layout loader, which reports a malformed file itself.
  std::shared_ptr<engine::Prefab> sheet = res.LoadPrefab(fullPath);
  // Points into the JSON owned by sheet, so sheet has to stay alive until the loop ends.
  const nlohmann::json* sprites = nullptr;
  if (sheet) {
    auto it = sheet->root.find("sprites");
    if (it != sheet->root.end() && it->is_array()) sprites = &*it;
  }
  if (!sprites) {
    engine::Log::Warning(resourcePath + "的资源加载失败，加载路径为：" + fullPath);
    return;
  }
  for (const auto& entry : *sprites) {
    // A malformed entry is skipped without a warning, and the rest of the sheet still loads.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("path") || !entry["path"].is_string())
      continue;
    std::string name = entry["name"].get<std::string>();
    std::string path = loadPath + entry["path"].get<std::string>();
    // Checked before loading, so a duplicate name costs no read and pointers already handed out
    // for that name stay valid.
    if (factoryDict.count(name)) {
      engine::Log::Warning(fullPath + ": " + name + " is already loaded; the first one stays");
      continue;
    }
    if (auto sprite = res.LoadSprite(path))
      factoryDict.emplace(name, std::move(sprite));
    else
      engine::Log::Warning(name + "的资源加载失败，加载路径为：" + path);
  }
}

// The cache keeps ownership of the returned sprite; callers must handle null for a name that was
// not loaded.
engine::Sprite* SpriteFactory::GetMultiOneSprite(const std::string& spriteName) {
  auto it = factoryDict.find(spriteName);
  if (it == factoryDict.end() || !it->second) {
    engine::Log::Warning("需要先使用LoadMultiResources加载图片，才可以使用该函数");
    return nullptr;
  }
  return it->second.get();
}

}  // namespace frame
