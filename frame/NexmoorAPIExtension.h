#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Ref.h"
#include "engine/Tween.h"

namespace engine {
class Component;
}

namespace NexmoorFramework {

// Ends a stream subscription. Ending it before the tween completed kills the tween
// without completing it; afterwards it does nothing.
class TweenSubscription {
 public:
  TweenSubscription() = default;
  void Dispose();
  bool IsDisposed() const { return !mState || mState->disposed || mState->done; }

 private:
  friend class TweenCompleteStream;
  struct State {
    engine::TweenHandle tween;
    bool done = false;
    bool disposed = false;
  };
  explicit TweenSubscription(std::shared_ptr<State> s) : mState(std::move(s)) {}
  std::shared_ptr<State> mState;
};

// A one-shot stream of one tween's completion: once subscribed, it emits the tween when
// the tween completes and then ends. Subscribing takes over the tween's completion
// callback (replacing any it had).
class TweenCompleteStream {
 public:
  explicit TweenCompleteStream(engine::TweenHandle tween) : mTween(tween) {}
  TweenSubscription Subscribe(std::function<void(engine::TweenHandle)> onNext,
                              std::function<void()> onCompleted = nullptr) const;
  engine::TweenHandle Tween() const { return mTween; }

 private:
  engine::TweenHandle mTween;
};

// Small helpers on components, lists, strings and tweens. Random draws come from the
// current engine's shared generator.
class NexmoorAPIExtension {
 public:
  // A plain reference test (for a Ref, an object already destroyed reads as null).
  template <class T>
  static bool IsNull(const T& obj) {
    return obj == nullptr;
  }
  template <class T>
  static bool IsNull(const std::optional<T>& obj) {
    return !obj.has_value();
  }
  template <class T>
  static bool IsNotNull(const T& obj) {
    return !IsNull(obj);
  }

  // Activate / deactivate the object that carries the component; null does nothing.
  static void Show(engine::Component* component);
  static void Hide(engine::Component* component);
  template <class T>
  static void Show(const engine::Ref<T>& component) {
    Show(component.get());
  }
  template <class T>
  static void Hide(const engine::Ref<T>& component) {
    Hide(component.get());
  }

  // Runs action when curCondition holds; gives curCondition back.
  static bool Do(bool curCondition, const std::function<void()>& action);

  // The text as a decimal 32-bit integer (surrounding white space and one leading sign
  // allowed), or defaulValue when it does not read as one.
  static int32_t ToInt(std::string_view selfStr, int32_t defaulValue);

  // action(position, element) for positions 0, 1, ... while below the list's length, read
  // again before every call, so the action may grow or shrink the list. The element is a
  // copy, which stays valid when the action changes the list.
  template <class List, class Action>
  static void ForEach(List& thisList, Action&& action) {
    for (int i = 0; i < static_cast<int>(thisList.size()); ++i) {
      auto element = thisList[static_cast<size_t>(i)];
      action(i, element);
    }
  }

  // A uniformly drawn element. The list must not be empty (an empty one gives T{} and
  // draws nothing).
  template <class T>
  static T GetRandom(const std::vector<T>& list) {
    if (list.empty()) return T{};
    return list[static_cast<size_t>(Draw(static_cast<int>(list.size())))];
  }

  // A position drawn with probability proportional to its weight; -1 (and an error log)
  // when nothing can be drawn, i.e. an empty list or no positive total.
  static int GetRandomWithWeight(const std::vector<int>& weights);
  // The position whose range [low, low + weight) holds draw, walking in order; -1 if none.
  static int WeightPosition(const std::vector<int>& weights, int64_t draw);

  // The dictionary form: an insertion-ordered table of keys and weights (a vector of pairs,
  // which keeps the order the keys were added in). Callers pass at least one positive
  // weight; otherwise the list form logs its error and this returns K{}.
  template <class K>
  static K GetRandomWithWeight(const std::vector<std::pair<K, int>>& weightDict) {
    std::vector<K> keys;
    std::vector<int> weights;
    keys.reserve(weightDict.size());
    weights.reserve(weightDict.size());
    for (const auto& kv : weightDict) {
      keys.push_back(kv.first);
      weights.push_back(kv.second);
    }
    int pos = GetRandomWithWeight(weights);
    if (pos < 0) return K{};
    return keys[static_cast<size_t>(pos)];
  }

  static TweenCompleteStream OnCompleteAsObservable(engine::TweenHandle tween) {
    return TweenCompleteStream(tween);
  }

 private:
  // Uniform in [0, n) from the shared generator.
  static int Draw(int n);
};

}  // namespace NexmoorFramework
