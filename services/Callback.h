#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/Component.h"

namespace services {

// A multicast parameterless callback. Handlers run in the order they were added; a handler added
// as (object, method) is removed by the same pair. A handler whose object is a component stops
// being called once the component is destroyed, so a panel that forgot to unsubscribe is safe.
class Callback {
 public:
  using Id = uint64_t;

  Id Add(std::function<void()> fn) { return Push(std::move(fn), Key{}, {}); }

  template <class T>
  Id Add(T* object, void (T::*method)()) {
    std::weak_ptr<engine::LifeToken> life;
    if constexpr (std::is_base_of_v<engine::Component, T>) life = object->Token();
    return Push([object, method] { (object->*method)(); }, MakeKey(object, method), life);
  }

  void Remove(Id id) {
    for (size_t i = 0; i < mHandlers.size(); ++i)
      if (mHandlers[i].id == id) {
        mHandlers.erase(mHandlers.begin() + static_cast<long>(i));
        return;
      }
  }

  // Takes out the most recently added handler of that pair, as a delegate removal does.
  template <class T>
  void Remove(T* object, void (T::*method)()) {
    const Key k = MakeKey(object, method);
    for (size_t i = mHandlers.size(); i-- > 0;)
      if (mHandlers[i].key == k) {
        mHandlers.erase(mHandlers.begin() + static_cast<long>(i));
        return;
      }
  }

  bool HasHandlers() const {
    for (const Handler& h : mHandlers)
      if (h.Live()) return true;
    return false;
  }
  size_t Count() const { return mHandlers.size(); }
  void Clear() { mHandlers.clear(); }

  // Handlers removed by an earlier handler during the call are skipped; ones added run next time.
  void Invoke() {
    for (size_t i = mHandlers.size(); i-- > 0;)
      if (!mHandlers[i].Live()) mHandlers.erase(mHandlers.begin() + static_cast<long>(i));
    std::vector<Id> ids;
    ids.reserve(mHandlers.size());
    for (const Handler& h : mHandlers) ids.push_back(h.id);
    for (Id id : ids) {
      std::function<void()> fn;
      for (const Handler& h : mHandlers)
        if (h.id == id && h.Live()) fn = h.fn;
      if (fn) fn();
    }
  }

 private:
  struct Key {
    const void* object = nullptr;
    std::type_index type{typeid(void)};
    unsigned char method[2 * sizeof(void*)] = {};
    bool operator==(const Key& o) const {
      return object && object == o.object && type == o.type &&
             std::memcmp(method, o.method, sizeof method) == 0;
    }
  };
  struct Handler {
    Id id;
    std::function<void()> fn;
    Key key;
    std::weak_ptr<engine::LifeToken> life;
    bool bound;
    bool Live() const {
      if (!bound) return true;
      auto t = life.lock();
      return t && t->alive;
    }
  };

  template <class T>
  static Key MakeKey(T* object, void (T::*method)()) {
    static_assert(sizeof(method) <= sizeof(Key::method), "member pointer larger than expected");
    Key k;
    k.object = object;
    k.type = std::type_index(typeid(T));
    std::memcpy(k.method, &method, sizeof method);
    return k;
  }

  Id Push(std::function<void()> fn, Key key, std::weak_ptr<engine::LifeToken> life) {
    const bool bound = !life.expired();
    mHandlers.push_back(Handler{++mNextId, std::move(fn), key, std::move(life), bound});
    return mNextId;
  }

  std::vector<Handler> mHandlers;
  Id mNextId = 0;
};

}  // namespace services
