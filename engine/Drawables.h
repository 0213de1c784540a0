#pragma once
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "engine/Tween.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };
enum class TextAlign { Left, Center, Right };

// A sprite drawn into the object's rectangle (or at the sprite's own size when the object
// has none), tinted, optionally partly filled. Used both for UI images and board sprites.
class Image : public Component {
  QB_COMPONENT(Image)
 public:
  // Sprite path under Resources/Sprite/ without extension ("NormalNumber/Number3");
  // empty = a plain rectangle of `color`.
  std::string sprite;
  Color color;
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::None;
  bool fillClockwise = true;
  float cornerRadius = 0;  // for plain rectangles
  void SetSprite(const std::string& path) { sprite = path; }
  void LoadFields(const nlohmann::json& f, LayoutContext& ctx) override;
  void DescribeInto(nlohmann::json& out) const override;
};

// World sprites of the board; drawn exactly like images.
class SpriteRenderer : public Image {
  QB_COMPONENT(SpriteRenderer)
};

class Text : public Component {
  QB_COMPONENT(Text)
 public:
  std::string text;
  int fontSize = 48;
  Color color{0.1f, 0.1f, 0.1f, 1};
  TextAlign align = TextAlign::Center;
  bool bold = false;
  void SetText(const std::string& t) { text = t; }
  void LoadFields(const nlohmann::json& f, LayoutContext& ctx) override;
  void DescribeInto(nlohmann::json& out) const override;
};

// A method a button or toggle can be bound to by name in a layout: "Type.Method".
// The bool is the toggle's new state (false for buttons).
using BoundMethod = std::function<void(Component* target, bool value)>;

struct Binding {
  std::string targetName;  // object to look for (layout tree first, then the scene); empty = up the parents
  std::string typeName;    // component type on that object
  std::string method;
  bool Empty() const { return method.empty(); }
};

// Click = pointer down and up both on the object. Calls its bound method and any code listeners.
class Button : public Component {
  QB_COMPONENT(Button)
 public:
  bool interactable = true;
  Binding onClick;
  std::function<void()> listener;  // set from code
  void Click();
  void OnPointerDown(Vec2 p) override;
  void OnPointerUp(Vec2 p) override;
  void Awake() override;
  void OnDisable() override;
  void LoadFields(const nlohmann::json& f, LayoutContext& ctx) override;

  // How far a held button (or toggle) shrinks in the drawing; it springs back when let go.
  static constexpr float kPressedScale = 0.92f;

  // Called for every click before the binding runs (the game plays its press sound here).
  static std::function<void(Button&)> onAnyClick;

 private:
  bool mPressed = false;
  TweenHandle mPressTween;
};

// A switch with an on-state graphic (a child object shown while on).
class Toggle : public Component {
  QB_COMPONENT(Toggle)
 public:
  bool isOn = false;
  bool interactable = true;
  Ref<GameObject> graphic;
  Binding onValueChanged;
  std::function<void(bool)> listener;
  // Sets the state; notifies (binding and listener) only when it changes and notify is true.
  void SetIsOn(bool on, bool notify = true);
  void OnPointerDown(Vec2 p) override;
  void OnPointerUp(Vec2 p) override;
  void Awake() override;
  void OnDisable() override;
  void LoadFields(const nlohmann::json& f, LayoutContext& ctx) override;
  void DescribeInto(nlohmann::json& out) const override;

 private:
  bool mPressed = false;
  TweenHandle mPressTween;
};

// Two of these on the root object make the music and the effect channels.
class AudioSource : public Component {
  QB_COMPONENT(AudioSource)
 public:
  std::string clip;  // "AudioClip/merge.wav"
  bool loop = false;
  bool mute = false;
  float volume = 1;
  void Play();
  void Stop();
  void PlayOneShot(const std::string& clipPath);
  void SetMute(bool m);
  bool IsPlaying() const { return mPlaying; }
  int Channel() const { return mChannel; }
  void Awake() override;
  void LoadFields(const nlohmann::json& f, LayoutContext& ctx) override;

 private:
  int mChannel = -1;
  bool mPlaying = false;
};

// Invokes a binding on behalf of `from` (the button's object).
void InvokeBinding(const Binding& b, GameObject* from, bool value);

}  // namespace engine
