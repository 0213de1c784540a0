#include "challenges/ScreenSupport.h"

#include "frame/FactoryManager.h"
#include "frame/GameManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "player/PlayerManager.h"

namespace challenges::screen {

namespace {
player::PlayerManager* sOverride = nullptr;
}

player::PlayerManager* Players() {
  if (sOverride) return sOverride;
  frame::GameManager* root = frame::GameManager::Instance();
  return root ? root->playerManager.get() : nullptr;
}

void SetPlayerManagerOverride(player::PlayerManager* pm) {
  sOverride = pm;
}

frame::UIFacade* Facade() {
  frame::GameManager* root = frame::GameManager::Instance();
  return root && root->uiManager ? root->uiManager->mUIFacade.get() : nullptr;
}

void PlayButtonSound() {
  if (frame::UIFacade* f = Facade()) f->PlayButtonAudioClip();
}

void SetText(const GameObjectRef& ref, const std::string& text) {
  if (engine::GameObject* go = ref.get())
    if (auto* t = go->GetComponent<engine::Text>()) t->SetText(text);
}

void SetFontSize(const GameObjectRef& ref, int size) {
  if (engine::GameObject* go = ref.get())
    if (auto* t = go->GetComponent<engine::Text>()) t->fontSize = size;
}

void SetSprite(engine::Image* img, const std::string& path) {
  if (!img) return;
  frame::FactoryManager* f = frame::FactoryManager::Instance();
  if (!f) {
    img->SetSprite(path);
    return;
  }
  if (engine::Sprite* s = f->GetSprite(path)) img->SetSprite(s->path);
}

void SetSprite(const GameObjectRef& ref, const std::string& path) {
  SetSprite(ImageOf(ref), path);
}

void Show(const GameObjectRef& ref, bool on) {
  if (engine::GameObject* go = ref.get()) go->SetActive(on);
}

engine::Image* ImageOf(const GameObjectRef& ref) {
  engine::GameObject* go = ref.get();
  return go ? go->GetComponent<engine::Image>() : nullptr;
}

RoundControl& Round() {
  static RoundControl round;
  return round;
}

bool RoundRunning() {
  return Round().running && Round().running();
}

}  // namespace challenges::screen
