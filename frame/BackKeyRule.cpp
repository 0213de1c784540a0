#include "frame/BackKeyRule.h"

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "frame/BackKey.h"
#include "frame/GameContext.h"
#include "frame/UIFacade.h"

namespace frame {

BackKeyUse BackKeyRule::Resolve(engine::Button** press) {
  *press = nullptr;
  if (!engine::Engine::HasCurrent()) return BackKeyUse::Unused;
  engine::Engine& eng = engine::Engine::Current();
  // A screen change ignores every touch; the keys follow it.
  if (eng.SceneLoadPending()) return BackKeyUse::Kept;
  if (UIFacade* facade = GameContext::Facade()) {
    if (facade->isSceneChanging) return BackKeyUse::Kept;
    if (engine::GameObject* m = facade->loadingMask.get(); m && m->activeInHierarchy())
      return BackKeyUse::Kept;
  }
  // The top panel is the last one drawn that declares anything.
  BackKey* top = nullptr;
  for (auto& r : eng.Roots())
    r->Walk(
        [&](engine::GameObject& g) {
          if (auto* k = g.GetComponent<BackKey>(); k && k->enabled() && k->kind != BackKey::Kind::Through)
            top = k;
        },
        true);
  if (!top) return BackKeyUse::Unused;
  switch (top->kind) {
    case BackKey::Kind::Home:
    case BackKey::Kind::Through:
      return BackKeyUse::Unused;
    case BackKey::Kind::Nothing:
      return BackKeyUse::Kept;
    case BackKey::Kind::Press: {
      engine::GameObject* go = top->button.get();
      engine::Button* b = go && go->activeInHierarchy() ? go->GetComponent<engine::Button>() : nullptr;
      if (!b || !b->enabled() || !b->interactable) return BackKeyUse::Kept;
      if (top->onlyWhile && !top->onlyWhile()) return BackKeyUse::Kept;
      *press = b;
      return BackKeyUse::Pressed;
    }
  }
  return BackKeyUse::Kept;
}

BackKeyUse BackKeyRule::WhatAPressWouldDo() {
  engine::Button* b;
  return Resolve(&b);
}

void BackKeyRule::OnEnable() {
  auto self = SelfRef<BackKeyRule>();
  engine::Engine::Current().keyReader = [self] {
    if (BackKeyRule* rule = self.get()) rule->ReadKeys();
  };
}

void BackKeyRule::OnDisable() {
  engine::Engine::Current().keyReader = nullptr;
}

void BackKeyRule::ReadKeys() {
  engine::Engine& eng = engine::Engine::Current();
  if (!eng.KeyPressed("escape") && !eng.KeyPressed("back")) return;
  engine::Button* b;
  lastUse = Resolve(&b);
  lastPressFrame = eng.time.frameCount;
  // Exactly a tap on it: its sound, its events, its result.
  if (b) b->Click();
}

}  // namespace frame
