#pragma once
#include <memory>

namespace engine {

// Shared by an object and every handle to it; cleared when the object is destroyed.
struct LifeToken {
  bool alive = true;
};

// Weak handle: reads null once the object it points to has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p, std::shared_ptr<LifeToken> tok) : mPtr(p), mTok(std::move(tok)) {}
  template <class U>
  Ref(const Ref<U>& o) : mPtr(o.mPtr), mTok(o.mTok) {}

  T* get() const {
    auto t = mTok.lock();
    return (t && t->alive) ? mPtr : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  bool operator!=(std::nullptr_t) const { return get() != nullptr; }
  bool operator==(const T* p) const { return get() == p; }
  void reset() {
    mPtr = nullptr;
    mTok.reset();
  }

 private:
  template <class U>
  friend class Ref;
  T* mPtr = nullptr;
  std::weak_ptr<LifeToken> mTok;
};

}  // namespace engine
