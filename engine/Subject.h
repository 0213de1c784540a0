#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class GameObject;

// Handle to one observer of a Subject. Disposing it (or destroying the object it was added
// to) removes the observer. Copies share the same subscription.
class Subscription {
 public:
  struct State {
    bool disposed = false;
    std::weak_ptr<LifeToken> owner;
    bool bound = false;
    bool Alive() const {
      if (disposed) return false;
      if (!bound) return true;
      auto t = owner.lock();
      return t && t->alive;
    }
  };
  Subscription() = default;
  explicit Subscription(std::shared_ptr<State> s) : mState(std::move(s)) {}
  void Dispose() {
    if (mState) mState->disposed = true;
  }
  bool IsDisposed() const { return !mState || !mState->Alive(); }
  // Ties the subscription to the life of an object.
  Subscription& AddTo(GameObject* owner);
  Subscription& AddTo(const std::shared_ptr<LifeToken>& ownerToken) {
    if (mState) {
      mState->owner = ownerToken;
      mState->bound = true;
    }
    return *this;
  }

 private:
  std::shared_ptr<State> mState;
};

// A hot stream: observers get each value pushed after they subscribed, synchronously and in
// subscription order. Handlers may subscribe, dispose (themselves or others) and push further
// values while a value is being delivered; the list is pruned only when nothing is delivering.
template <class T>
class Subject {
 public:
  Subscription Subscribe(std::function<void(const T&)> fn) {
    auto st = std::make_shared<Subscription::State>();
    mObservers.push_back({st, std::make_shared<std::function<void(const T&)>>(std::move(fn))});
    return Subscription(st);
  }
  void OnNext(const T& value) {
    // Observers added while dispatching get later values only.
    const size_t n = mObservers.size();
    ++mDispatching;
    struct Done {
      Subject* s;
      ~Done() {
        if (--s->mDispatching == 0) s->Prune();
      }
    } done{this};
    for (size_t i = 0; i < n; ++i) {
      if (!mObservers[i].state->Alive()) continue;
      // A copy: a handler that subscribes may move the list under us.
      auto fn = mObservers[i].fn;
      if (*fn) (*fn)(value);
    }
  }
  size_t ObserverCount() {
    if (!mDispatching) {
      Prune();
      return mObservers.size();
    }
    size_t alive = 0;
    for (auto& o : mObservers)
      if (o.state->Alive()) ++alive;
    return alive;
  }

 private:
  struct Observer {
    std::shared_ptr<Subscription::State> state;
    std::shared_ptr<std::function<void(const T&)>> fn;
  };
  void Prune() {
    size_t w = 0;
    for (size_t r = 0; r < mObservers.size(); ++r)
      if (mObservers[r].state->Alive()) {
        if (w != r) mObservers[w] = std::move(mObservers[r]);
        ++w;
      }
    mObservers.resize(w);
  }
  std::vector<Observer> mObservers;
  int mDispatching = 0;
};

}  // namespace engine
