#pragma once
#include <functional>
#include <memory>
#include <vector>

#include "engine/Drawables.h"
#include "engine/Ref.h"
#include "rounds/AnimationTemplateBase.h"

namespace rounds {

// An integer whose every new value is pushed to its observers.
class ObservableInt {
 public:
  int Value() const { return mValue; }
  void SetValue(int v);
  // The observer gets the present value at once and every change after it.
  std::shared_ptr<IDisposable> Subscribe(std::function<void(int)> fn);

 private:
  struct Observer {
    std::function<void(int)> fn;
    std::shared_ptr<bool> alive;
  };
  int mValue = 0;
  std::vector<Observer> mObservers;
};

// Rolls the number shown by a text from one value to another over a duration, one step per
// frame, and ends showing the end value.
class NumberRollAnimation : public AnimationTemplateBase {
 public:
  // Starts rolling at once.
  NumberRollAnimation(engine::Text* numberText, int startNum, int endNum, float duration);

  void StartRollNumber();
  // One frame of the roll (what the per-frame callback runs).
  void Step(float deltaTime);
  bool IsRolling() const { return !mDisposables.empty(); }

  engine::Ref<engine::Text> mNumberText;
  int mStartNum = 0;
  int mEndNum = 0;
  float mDuration = 0;
  bool mDirIsAdd = true;
  ObservableInt mCurNum;

 private:
  float mTotalDelta = 0;
};

}  // namespace rounds
