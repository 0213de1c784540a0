#pragma once
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Ref.h"
#include "frame/ISingleton.h"
#include "frame/MonoSingletonCreator.h"

namespace frame {

// A service that lives as a component on a scene object of its own, because it needs the
// engine's per-frame or application callbacks. T declares QB_COMPONENT(T); its simple type
// name is the holder object's name. Main thread only.
//
// T may override OnDestroy and OnApplicationQuit, but must call these base versions.
template <class T>
class MonoSingleton : public engine::Component, public ISingleton {
 public:
  // Found or made on first use and again after its object was destroyed; null once the
  // application is quitting.
  static T* Instance() {
    // Without a running world there is nowhere to put one.
    if (!mInstance && !Quitting() && engine::Engine::HasCurrent()) {
      T* made = MonoSingletonCreator::CreateMonoSingleton<T>();
      mInstance = made ? made->template SelfRef<T>() : engine::Ref<T>();
    }
    return mInstance.get();
  }

  virtual void Init() {}

  // Destroys the holder object (at the end of the frame); the destroy reaction clears the
  // instance.
  virtual void Dispose() {
    if (engine::GameObject* go = gameObject()) engine::Engine::Current().Destroy(go);
  }

  void OnApplicationQuit() override {
    mOnAppQuit = true;
    mQuitWorld = MonoSingletonCreator::WorldEpoch();
    if (T* live = mInstance.get())
      if (engine::GameObject* go = live->gameObject()) engine::Engine::Current().Destroy(go);
    mInstance.reset();
  }

  void OnDestroy() override {
    // A stray duplicate going away must not forget the live instance.
    if (mInstance.get() == static_cast<T*>(this)) mInstance.reset();
  }

  void OnSingletonCreate() override {}

 protected:
  MonoSingleton() = default;

 private:
  // A weak handle: an instance whose object was destroyed reads null by itself.
  static bool Quitting() { return mOnAppQuit && mQuitWorld == MonoSingletonCreator::WorldEpoch(); }

  static inline engine::Ref<T> mInstance;
  static inline bool mOnAppQuit = false;
  static inline unsigned mQuitWorld = 0;  // the world that quit; a later one may build again
};

}  // namespace frame
