/*
 * Routes requests for pooled objects and shared assets to the factory that handles them. Pooled
 * objects go through a map keyed by factory type, and must be returned with the same type and path
 * they were taken with. Sprites, audio clips and animator controllers bypass the map: each has its
 * own cache, and nothing is handed back. The constructor builds every pool and cache, but the
 * pools get their idle parent only through a separate call.
 */
#include "frame/FactoryManager.h"

#include "engine/Engine.h"
#include "frame/GameFactory.h"
#include "frame/UIFactory.h"
#include "frame/UIPanelFactory.h"

namespace frame {

FactoryManager::FactoryManager()
    : audioClipFactory(std::make_unique<AudioClipFactory>()),
      spriteFactory(std::make_unique<SpriteFactory>()),
      runtimeAnimatorControllerFactory(std::make_unique<RuntimeAnimatorControllerFactory>()) {
  factoryDict[FactoryType::UIPanelFactory] = std::make_unique<UIPanelFactory>();
  factoryDict[FactoryType::UIFactory] = std::make_unique<UIFactory>();
  factoryDict[FactoryType::GameFactory] = std::make_unique<GameFactory>();
}

// Reaches the pools in the map at the time of the call; one added later would need its own call.
void FactoryManager::SetItemCollectTrans(engine::GameObject* trans) {
  for (auto& entry : factoryDict) entry.second->SetItemCollectTrans(trans);
}

engine::GameObject* FactoryManager::CreateItem(const engine::Prefab* itemObj) {
  if (!itemObj) return nullptr;
  return engine::Engine::Current().Instantiate(*itemObj);
}

// Uses find rather than operator[], which would insert a null pool for an unknown type, and
// SetItemCollectTrans would then dereference it.
IBaseFactory* FactoryManager::Factory(FactoryType factoryType) const {
  auto it = factoryDict.find(factoryType);
  return it == factoryDict.end() ? nullptr : it->second.get();
}

engine::GameObject* FactoryManager::GetObjectResource(FactoryType factoryType,
                                                      const std::string& resourcePath) {
  IBaseFactory* f = Factory(factoryType);
  return f ? f->GetItem(resourcePath) : nullptr;
}

void FactoryManager::PushObjectToFactory(FactoryType factoryType, const std::string& resourcePath,
                                         engine::GameObject* itemGo) {
  // With no pool for the type nothing happens, and the object stays as it was.
  if (IBaseFactory* f = Factory(factoryType)) f->PushItem(resourcePath, itemGo);
}

engine::Sprite* FactoryManager::GetSprite(const std::string& resourcePath) {
  return spriteFactory->GetSingleResources(resourcePath);
}

void FactoryManager::LoadMultiSprites(const std::string& resourcePath) {
  spriteFactory->LoadMultiSprites(resourcePath);
}

engine::Sprite* FactoryManager::GetMultiOneSprite(const std::string& spriteName) {
  return spriteFactory->GetMultiOneSprite(spriteName);
}

engine::AudioClip* FactoryManager::GetAudioClip(const std::string& resourcePath) {
  return audioClipFactory->GetSingleResources(resourcePath);
}

RuntimeAnimatorController* FactoryManager::GetRuntimeAnimatorController(const std::string& resourcePath) {
  return runtimeAnimatorControllerFactory->GetSingleResources(resourcePath);
}

}  // namespace frame
