#pragma once
#include "engine/Resources.h"
#include "frame/BaseResourceFactory.h"

namespace frame {

// Sprites by path under Resources/Sprite/, and sprites of sheets by their own names; both
// kinds share one cache.
class SpriteFactory : public BaseResourceFactory<engine::Sprite> {
 public:
  SpriteFactory() : BaseResourceFactory("Sprite/") {}

  // A sheet is Resources/Sprite/<resourcePath>.json: {"sprites":[{"name":"a","path":"Sheet/a"}]}
  // with each path under Sprite/. Every sprite found is cached under its name; a name that
  // is already cached keeps its first sprite.
  void LoadMultiSprites(const std::string& resourcePath);
  engine::Sprite* GetMultiOneSprite(const std::string& spriteName);

 protected:
  std::shared_ptr<engine::Sprite> Load(const std::string& fullPath) override;
};

}  // namespace frame
