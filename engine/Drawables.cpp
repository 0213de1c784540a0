#include "engine/Drawables.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"

namespace engine {

// One hook shared by all buttons, so assigning it replaces the previous one.
std::function<void(Button&)> Button::onAnyClick;

namespace {

void ReadColor(const nlohmann::json& f, const char* key, Color& out) {
  auto it = f.find(key);
  if (it == f.end()) return;
  if (!it->is_string() || !Color::Parse(it->get<std::string>().c_str(), out))
    throw std::runtime_error(std::string("\"") + key + "\" must be \"#rrggbb\" or \"#rrggbbaa\"");
}

template <class T>
void ReadValue(const nlohmann::json& f, const char* key, T& out) {
  auto it = f.find(key);
  if (it == f.end()) return;
  // bool also counts as arithmetic, so it has to be tested first; otherwise a bool field would
  // demand a number.
  if constexpr (std::is_same_v<T, bool>) {
    if (!it->is_boolean()) throw std::runtime_error(std::string("\"") + key + "\" must be true or false");
  } else if constexpr (std::is_arithmetic_v<T>) {
    if (!it->is_number()) throw std::runtime_error(std::string("\"") + key + "\" must be a number");
  } else {
    if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a string");
  }
  out = it->get<T>();
}

// Accepts a plain string or an object with an optional target. A missing or null key gives an
// empty binding, which InvokeBinding ignores.
Binding ReadBinding(const nlohmann::json& f, const char* key) {
  Binding b;
  auto it = f.find(key);
  if (it == f.end() || it->is_null()) return b;
  std::string method;
  if (it->is_string()) {
    method = it->get<std::string>();
  } else if (it->is_object() && it->contains("method") && (*it)["method"].is_string()) {
    method = (*it)["method"].get<std::string>();
    if (it->contains("target")) {
      if (!(*it)["target"].is_string())
        throw std::runtime_error(std::string("\"") + key + ".target\" must be a name");
      b.targetName = (*it)["target"].get<std::string>();
      // The leading "@" is optional: "@Panel" and "Panel" name the same object.
      if (!b.targetName.empty() && b.targetName[0] == '@') b.targetName = b.targetName.substr(1);
    }
  } else {
    throw std::runtime_error(std::string("\"") + key +
                             "\" must be \"Type.Method\" or {\"target\", \"method\"}");
  }
  // Splits at the first dot and refuses an empty half. Any later dot stays in the method name, so
  // "A.B.C" gives type "A" and method "B.C".
  size_t dot = method.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == method.size())
    throw std::runtime_error(std::string("\"") + key + "\" must name \"Type.Method\", got \"" + method +
                             "\"");
  b.typeName = method.substr(0, dot);
  b.method = method.substr(dot + 1);
  return b;
}

Component* FindComponentNamed(GameObject* g, const std::string& type) {
  Component* found = nullptr;
  g->Walk(
      [&](GameObject& o) {
        // The walk is not cut short; once a match is found, the objects after it are just passed
        // over.
        if (!found) found = o.GetComponentByName(type);
      },
      true);
  return found;
}

// The press shows in the drawing only: the hit area and the layout stay where they are.
void ShowPressed(GameObject* g, TweenHandle& tween, bool down) {
  tween.Kill();
  if (!Engine::HasCurrent()) return;
  auto set = [g](float s) { g->drawScale = s; };
  if (down) {
    tween = Engine::Current().tweens.Float(g->drawScale, Button::kPressedScale, 0.06f, set, g);
  } else {
    tween = Engine::Current().tweens.Float(g->drawScale, 1, 0.22f, set, g).SetEase(Ease::OutBack);
    tween.OnComplete([g] { g->drawScale = 1; });
  }
}

void ClearPressed(GameObject* g, TweenHandle& tween) {
  tween.Kill();
  g->drawScale = 1;
}

}  // namespace

void Image::LoadFields(const nlohmann::json& f, LayoutContext&) {
  ReadValue(f, "sprite", sprite);
  ReadColor(f, "color", color);
  ReadValue(f, "fill", fillAmount);
  ReadValue(f, "clockwise", fillClockwise);
  ReadValue(f, "radius", cornerRadius);
  if (auto it = f.find("fillMethod"); it != f.end()) {
    // A value that is not a string becomes "" and so ends in the same error as an unknown word.
    std::string m = it->is_string() ? it->get<std::string>() : "";
    if (m == "none")
      fillMethod = FillMethod::None;
    else if (m == "horizontal")
      fillMethod = FillMethod::Horizontal;
    else if (m == "vertical")
      fillMethod = FillMethod::Vertical;
    else if (m == "radial")
      fillMethod = FillMethod::Radial360;
    else
      throw std::runtime_error("\"fillMethod\" must be none, horizontal, vertical or radial");
  }
}

void Image::DescribeInto(nlohmann::json& out) const {
  if (!sprite.empty()) out["sprite"] = sprite;
  // The fill amount is reported only when a fill method makes it matter.
  if (fillMethod != FillMethod::None) out["fill"] = fillAmount;
}

void Text::LoadFields(const nlohmann::json& f, LayoutContext&) {
  ReadValue(f, "text", text);
  ReadValue(f, "fontSize", fontSize);
  ReadColor(f, "color", color);
  ReadValue(f, "bold", bold);
  if (auto it = f.find("align"); it != f.end()) {
    std::string a = it->is_string() ? it->get<std::string>() : "";
    if (a == "left")
      align = TextAlign::Left;
    else if (a == "center")
      align = TextAlign::Center;
    else if (a == "right")
      align = TextAlign::Right;
    else
      throw std::runtime_error("\"align\" must be left, center or right");
  }
}

void Text::DescribeInto(nlohmann::json& out) const {
  out["text"] = text;
}

// Looks up the method first, then a component to call it on: up the parents or by object name, and
// failing that, in the active roots of the scene. Failures are logged, not thrown, so a bad
// binding does not interrupt the caller.
void InvokeBinding(const Binding& b, GameObject* from, bool value) {
  if (b.Empty()) return;
  const auto* m = ComponentRegistry::FindMethod(b.typeName, b.method);
  if (!m) {
    Log::Error("no method " + b.typeName + "." + b.method + " is registered (bound on " + from->Path() + ")");
    return;
  }
  Component* target = nullptr;
  if (b.targetName.empty()) {
    // Starts at the object itself, so the nearest component of that type wins over one further up.
    for (GameObject* g = from; g && !target; g = g->parent()) target = g->GetComponentByName(b.typeName);
  } else {
    // Searching the tree that holds `from` first keeps an object of the same name under another
    // root from being chosen.
    GameObject* top = from;
    while (top->parent()) top = top->parent();
    GameObject* t = top->name == b.targetName ? top : top->FindDeep(b.targetName);
    if (!t && Engine::HasCurrent()) t = Engine::Current().Find(b.targetName);
    if (t) target = t->GetComponentByName(b.typeName);
  }
  // This also applies when a target was named but is missing or lacks the component.
  if (!target && Engine::HasCurrent()) {
    for (auto& r : Engine::Current().Roots()) {
      if (target) break;
      if (r->activeInHierarchy()) target = FindComponentNamed(r.get(), b.typeName);
    }
  }
  if (!target) {
    Log::Error("no " + b.typeName + " found for " + b.typeName + "." + b.method + " (bound on " +
               from->Path() + ")");
    return;
  }
  (*m)(target, value);
}

void Button::Awake() {
  // Only an object with a width is made a hit target here; HitTest considers no others.
  if (gameObject()->size.x > 0) gameObject()->hitTarget = true;
}

void Button::LoadFields(const nlohmann::json& f, LayoutContext&) {
  ReadValue(f, "interactable", interactable);
  onClick = ReadBinding(f, "onClick");
}

void Button::OnPointerDown(Vec2) {
  mPressed = interactable;
  if (mPressed) ShowPressed(gameObject(), mPressTween, true);
}

void Button::OnPointerUp(Vec2 p) {
  bool was = mPressed;
  mPressed = false;
  if (was) ShowPressed(gameObject(), mPressTween, false);
  if (was && interactable && gameObject()->WorldRect().Contains(p.x, p.y)) Click();
}

void Button::OnDisable() {
  mPressed = false;
  ClearPressed(gameObject(), mPressTween);
}

void Button::Click() {
  // The hook or the listener may destroy this button, for example by closing its panel; the handle
  // then reads as null and the remaining steps are skipped.
  auto self = SelfRef<Button>();
  if (onAnyClick) onAnyClick(*this);
  if (!self) return;
  if (listener) listener();
  if (!self) return;
  InvokeBinding(onClick, gameObject(), false);
}

void Toggle::Awake() {
  if (gameObject()->size.x > 0) gameObject()->hitTarget = true;
  // Brings the graphic in line with the loaded state without notifying anyone.
  if (GameObject* g = graphic.get()) g->SetActive(isOn);
}

void Toggle::OnDisable() {
  mPressed = false;
  ClearPressed(gameObject(), mPressTween);
}

void Toggle::LoadFields(const nlohmann::json& f, LayoutContext& ctx) {
  ReadValue(f, "isOn", isOn);
  ReadValue(f, "interactable", interactable);
  ctx.RefObject(f, "graphic", graphic);
  onValueChanged = ReadBinding(f, "onValueChanged");
}

void Toggle::DescribeInto(nlohmann::json& out) const {
  out["isOn"] = isOn;
}

void Toggle::SetIsOn(bool on, bool notify) {
  // Setting the present state again does nothing, so a listener that writes the same value back
  // does not start a loop.
  if (isOn == on) return;
  // Stored before the notifications, so a listener that reads isOn sees the new state.
  isOn = on;
  if (GameObject* g = graphic.get()) g->SetActive(on);
  if (!notify) return;
  auto self = SelfRef<Toggle>();
  if (listener) listener(on);
  if (self) InvokeBinding(onValueChanged, gameObject(), on);
}

void Toggle::OnPointerDown(Vec2) {
  mPressed = interactable;
  if (mPressed) ShowPressed(gameObject(), mPressTween, true);
}

void Toggle::OnPointerUp(Vec2 p) {
  bool was = mPressed;
  mPressed = false;
  if (was) ShowPressed(gameObject(), mPressTween, false);
  if (!was || !interactable || !gameObject()->WorldRect().Contains(p.x, p.y)) return;
  SetIsOn(!isOn);
}

void AudioSource::Awake() {
  // Channels are handed out as sources awake, so their order decides which source gets which;
  // without an engine the channel stays -1.
  if (Engine::HasCurrent()) mChannel = Engine::Current().OpenAudioChannel();
}

void AudioSource::LoadFields(const nlohmann::json& f, LayoutContext&) {
  ReadValue(f, "clip", clip);
  ReadValue(f, "loop", loop);
  ReadValue(f, "mute", mute);
  ReadValue(f, "volume", volume);
}

// May return null, so each caller tests the result before using it.
static AudioBackend* Backend() {
  return Engine::HasCurrent() ? Engine::Current().Audio() : nullptr;
}

void AudioSource::Play() {
  if (clip.empty()) return;
  // Records that playing was requested and stays set until Stop, even for a clip that does not
  // loop.
  mPlaying = true;
  if (auto* a = Backend()) {
    // Sent before the sound starts, since a mute loaded from the layout has not reached the
    // backend yet.
    a->SetMute(mChannel, mute);
    a->Play(mChannel, clip, loop, volume);
  }
}

void AudioSource::Stop() {
  mPlaying = false;
  if (auto* a = Backend()) a->Stop(mChannel);
}

// Leaves clip and mPlaying alone, so an effect does not disturb what Play started.
void AudioSource::PlayOneShot(const std::string& clipPath) {
  if (auto* a = Backend()) {
    a->SetMute(mChannel, mute);
    a->PlayOneShot(mChannel, clipPath, volume);
  }
}

void AudioSource::SetMute(bool m) {
  mute = m;
  if (auto* a = Backend()) a->SetMute(mChannel, m);
}

}  // namespace engine
