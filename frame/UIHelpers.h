#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"

// The null-safe calls every panel and screen uses on its scene references: a missing object or
// component does nothing.
namespace frame::ui {

using GameObjectRef = engine::Ref<engine::GameObject>;

inline engine::Image* ImageOf(const GameObjectRef& ref) {
  engine::GameObject* go = ref.get();
  return go ? go->GetComponent<engine::Image>() : nullptr;
}

inline void SetText(const GameObjectRef& ref, const std::string& text) {
  if (engine::GameObject* go = ref.get())
    if (auto* t = go->GetComponent<engine::Text>()) t->SetText(text);
}

inline void SetFontSize(const GameObjectRef& ref, int size) {
  if (engine::GameObject* go = ref.get())
    if (auto* t = go->GetComponent<engine::Text>()) t->fontSize = size;
}

// Through the sprite factory when it runs (so a missing picture is logged there), else the path.
void SetSprite(engine::Image* img, const std::string& path);
inline void SetSprite(const GameObjectRef& ref, const std::string& path) {
  SetSprite(ImageOf(ref), path);
}

inline void SetFill(const GameObjectRef& ref, float fill) {
  if (engine::Image* img = ImageOf(ref)) img->fillAmount = fill;
}

inline void Show(const GameObjectRef& ref, bool on) {
  if (engine::GameObject* go = ref.get()) go->SetActive(on);
}

inline void HideSelf(engine::Component* c) {
  if (c && c->gameObject()) c->gameObject()->SetActive(false);
}

}  // namespace frame::ui
