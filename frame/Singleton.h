#pragma once
#include <mutex>
#include <type_traits>

#include "frame/ISingleton.h"

namespace frame {

// A plain object with exactly one instance, made on first use from any thread.
//
//   class AudioManager : public frame::Singleton<AudioManager> {
//     friend class frame::Singleton<AudioManager>;
//     AudioManager() = default;
//   };
//
// The derived class must have a private (or protected) parameterless constructor that only
// Singleton<T> can reach. A class without one does not compile: the assertion below carries the
// message, and the compiler's "required from" note names the full type, namespace included.
template <class T>
class Singleton : public ISingleton {
 public:
  static T* Instance() {
    static_assert(std::is_base_of_v<Singleton<T>, T>, "Singleton<T> must be the base of T");
    static_assert(!std::is_default_constructible_v<T>,
                  "Non-Public Constructor() not found! in T: its parameterless constructor is public");
    static_assert(
        requires { new T(); },
        "Non-Public Constructor() not found! in T: declare a private T() and befriend Singleton<T>");
    std::lock_guard<std::recursive_mutex> lock(mLock);
    if (!mInstance) {
      T* made = new T();
      // Runs before the instance is published: other threads still wait on the lock.
      made->OnSingletonCreate();
      mInstance = made;
    }
    return mInstance;
  }

  virtual void Init() {}
  void OnSingletonCreate() override {}

  Singleton(const Singleton&) = delete;
  Singleton& operator=(const Singleton&) = delete;

 protected:
  Singleton() = default;
  ~Singleton() override = default;

 private:
  // Lives until the process ends; nothing clears it.
  static inline T* mInstance = nullptr;
  static inline std::recursive_mutex mLock;
};

}  // namespace frame
