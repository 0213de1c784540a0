#pragma once
#include <map>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Layout.h"
#include "engine/Resources.h"
#include "frame/AudioClipFactory.h"
#include "frame/BaseFactory.h"
#include "frame/FactoryType.h"
#include "frame/MonoSingleton.h"
#include "frame/RuntimeAnimatorControllerFactory.h"
#include "frame/SpriteFactory.h"

namespace frame {

// The one entry point to the object pools and the asset caches.
//
//   auto* block = FactoryManager::Instance()->GetObjectResource(FactoryType::GameFactory, "Block");
//   ...
//   FactoryManager::Instance()->PushObjectToFactory(FactoryType::GameFactory, "Block", block);
class FactoryManager : public MonoSingleton<FactoryManager> {
  QB_COMPONENT(FactoryManager)
 public:
  FactoryManager();

  // Parent of idle instances for all three pools.
  void SetItemCollectTrans(engine::GameObject* trans);
  // A new copy of the template at the top level of the scene; nothing without a template.
  static engine::GameObject* CreateItem(const engine::Prefab* itemObj);

  engine::GameObject* GetObjectResource(FactoryType factoryType, const std::string& resourcePath);
  void PushObjectToFactory(FactoryType factoryType, const std::string& resourcePath,
                           engine::GameObject* itemGo);

  engine::Sprite* GetSprite(const std::string& resourcePath);
  void LoadMultiSprites(const std::string& resourcePath);
  engine::Sprite* GetMultiOneSprite(const std::string& spriteName);
  engine::AudioClip* GetAudioClip(const std::string& resourcePath);
  RuntimeAnimatorController* GetRuntimeAnimatorController(const std::string& resourcePath);

  IBaseFactory* Factory(FactoryType factoryType) const;

 private:
  std::map<FactoryType, std::unique_ptr<IBaseFactory>> factoryDict;
  std::unique_ptr<AudioClipFactory> audioClipFactory;
  std::unique_ptr<SpriteFactory> spriteFactory;
  std::unique_ptr<RuntimeAnimatorControllerFactory> runtimeAnimatorControllerFactory;
};

}  // namespace frame
