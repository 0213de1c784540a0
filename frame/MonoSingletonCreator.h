#pragma once
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "frame/MonoSingletonPath.h"

namespace frame {

// Finds or builds the scene object that holds a scene-object singleton. Main thread only.
class MonoSingletonCreator {
 public:
  template <class T>
  static T* CreateMonoSingleton() {
    engine::Engine& world = engine::Engine::Current();
    // One already placed in a scene is adopted, not duplicated.
    if (T* existing = world.FindObjectOfType<T>()) {
      existing->OnSingletonCreate();
      return existing;
    }
    T* instance = nullptr;
    if constexpr (kHasMonoSingletonPath<T>) instance = CreateComponentOnObject<T>(PathInHierarchy<T>(), true);
    if (!instance) {
      engine::GameObject* holder = world.CreateObject(T::kTypeName);
      holder->MarkDontDestroyOnLoad();
      instance = holder->AddComponent<T>();
    }
    instance->OnSingletonCreate();
    return instance;
  }

  template <class T>
  static T* CreateComponentOnObject(const std::string& path, bool dontDestroy) {
    engine::GameObject* holder = FindHolderObject(path, true, dontDestroy);
    if (!holder) {
      holder = engine::Engine::Current().CreateObject(std::string("Singleton of ") + T::kTypeName);
      if (dontDestroy) holder->MarkDontDestroyOnLoad();
    }
    return holder->AddComponent<T>();
  }

  // "A/B/C": an active object A anywhere, its child B, B's child C. With `build`, missing
  // objects are created on the way (A at the top level, kept across scene loads when
  // `dontDestroy`). Nothing for an empty path.
  static engine::GameObject* FindHolderObject(const std::string& path, bool build, bool dontDestroy);
  static engine::GameObject* FindHolderObject(engine::GameObject* root,
                                              const std::vector<std::string>& subPath, int index, bool build,
                                              bool dontDestroy);

  // A quit is final for the world that received it. A process that builds a new world after
  // one has quit (a test, an in-process script run) calls NewWorld first so scene-object
  // singletons may be made again.
  static void NewWorld() { ++sWorldEpoch; }
  static unsigned WorldEpoch() { return sWorldEpoch; }

 private:
  static inline unsigned sWorldEpoch = 0;
};

}  // namespace frame
