#pragma once
#include <memory>
#include <vector>

namespace rounds {

// Something that can be ended: a subscription, a per-frame callback, a timer.
class IDisposable {
 public:
  virtual ~IDisposable() = default;
  virtual void Dispose() = 0;
};

// Base of the small code-driven animations: owns the subscriptions that drive them.
class AnimationTemplateBase {
 public:
  virtual ~AnimationTemplateBase() { Dispose(); }

  // A null subscription is ignored.
  void AddDisposable(std::shared_ptr<IDisposable> disposable);
  // Ends every subscription in the order added, then forgets them.
  void Dispose();

  std::vector<std::shared_ptr<IDisposable>> mDisposables;
};

}  // namespace rounds
