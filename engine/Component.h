#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class GameObject;
class LayoutContext;

// Declares the type name a component is registered and found under.
#define QB_COMPONENT(Name)                        \
 public:                                          \
  static constexpr const char* kTypeName = #Name; \
  const char* TypeName() const override {         \
    return kTypeName;                             \
  }

// A behaviour attached to a GameObject. Callbacks follow the usual engine order:
// Awake (first activation) -> OnEnable -> Start (before the first Update) -> Update ...
// -> OnDisable -> OnDestroy.
class Component {
 public:
  virtual ~Component() = default;
  virtual const char* TypeName() const = 0;

  GameObject* gameObject() const { return mGo; }
  bool enabled() const { return mEnabled; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  template <class T = Component>
  Ref<T> SelfRef() {
    return Ref<T>(static_cast<T*>(this), mTok);
  }
  const std::shared_ptr<LifeToken>& Token() const { return mTok; }

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update(float /*dt*/) {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationFocus(bool /*focus*/) {}
  virtual void OnApplicationQuit() {}

  // The one touch, in world units, when it began on this object's hit area.
  virtual void OnPointerDown(Vec2 /*world*/) {}
  virtual void OnPointerDrag(Vec2 /*world*/) {}
  virtual void OnPointerUp(Vec2 /*world*/) {}

  // Fields from a layout; references to named objects are resolved through ctx after the
  // whole tree exists and before any Awake runs.
  virtual void LoadFields(const nlohmann::json& /*fields*/, LayoutContext& /*ctx*/) {}

  // Extra state for `dump tree`; components add their shown text, sprite, fill.
  virtual void DescribeInto(nlohmann::json& /*out*/) const {}

 private:
  friend class GameObject;
  friend class Engine;
  GameObject* mGo = nullptr;
  bool mEnabled = true;
  bool mAwoken = false;
  bool mStarted = false;
  bool mEnableDelivered = false;  // OnEnable ran and OnDisable has not
  std::shared_ptr<LifeToken> mTok = std::make_shared<LifeToken>();
};

}  // namespace engine
