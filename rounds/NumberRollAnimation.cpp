/*
 * Counts a displayed number from a start to an end value by pushing each new integer through an
 * observable into the text. The constructor subscribes the text, sets the start value and then
 * starts a scheduler routine that calls Step with the frame time. Step derives the value from the
 * total time elapsed and disposes the animation at the end. A shared flag, registered as a
 * disposable, is what ends the routine.
 */
#include "rounds/NumberRollAnimation.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"

namespace rounds {

namespace {

// Disposing only lowers the shared flag. Whoever holds the other copy checks it and drops out
// later, so no list is changed at that moment.
class FlagDisposable : public IDisposable {
 public:
  explicit FlagDisposable(std::shared_ptr<bool> alive) : mAlive(std::move(alive)) {}
  void Dispose() override { *mAlive = false; }

 private:
  std::shared_ptr<bool> mAlive;
};

}  // namespace

void ObservableInt::SetValue(int v) {
  // Setting the present value again notifies nobody, so frames that yield the same integer leave
  // the text alone.
  if (v == mValue) return;
  mValue = v;
  mObservers.erase(
      std::remove_if(mObservers.begin(), mObservers.end(), [](const Observer& o) { return !*o.alive; }),
      mObservers.end());
  // Observers run from a copy because one of them may subscribe another, which could reallocate
  // mObservers during the loop. The flag is tested again since an earlier observer may have
  // disposed a later one.
  std::vector<Observer> now = mObservers;
  for (auto& o : now)
    if (*o.alive) o.fn(v);
}

std::shared_ptr<IDisposable> ObservableInt::Subscribe(std::function<void(int)> fn) {
  auto alive = std::make_shared<bool>(true);
  fn(mValue);
  mObservers.push_back({std::move(fn), alive});
  return std::make_shared<FlagDisposable>(alive);
}

NumberRollAnimation::NumberRollAnimation(engine::Text* numberText, int startNum, int endNum, float duration)
    : mStartNum(startNum), mEndNum(endNum), mDuration(duration), mDirIsAdd(endNum >= startNum) {
  if (numberText) mNumberText = numberText->SelfRef<engine::Text>();
  engine::Ref<engine::Text> text = mNumberText;
  AddDisposable(mCurNum.Subscribe([text](int v) {
    if (engine::Text* t = text.get()) t->SetText(std::to_string(v));
  }));
  // Subscribe has already pushed the initial 0, so a start of 0 causes no second push here.
  mCurNum.SetValue(startNum);
  StartRollNumber();
}

void NumberRollAnimation::StartRollNumber() {
  mTotalDelta = 0;
  auto alive = std::make_shared<bool>(true);
  AddDisposable(std::make_shared<FlagDisposable>(alive));
  if (!engine::Engine::HasCurrent()) return;
  // A routine resumed every frame; it ends by itself once disposed, without touching this.
  bool first = true;
  engine::Engine::Current().scheduler.StartRoutine([this, alive, first]() mutable -> engine::Wait {
    if (!*alive) return engine::Wait::Done();
    // The first call only waits, so the time of the frame that created the roll is not counted.
    if (first) {
      first = false;
      return engine::Wait::NextFrame();
    }
    Step(engine::Engine::Current().time.deltaTime);
    // Step may have disposed the animation, so the captured flag decides here and no member is
    // read.
    return *alive ? engine::Wait::NextFrame() : engine::Wait::Done();
  });
}

void NumberRollAnimation::Step(float deltaTime) {
  mTotalDelta += deltaTime;
  const int span = mEndNum - mStartNum;
  // Progress as a float, like the frame time; kept within the span so the cast stays defined.
  float part = mDuration > 0 ? mTotalDelta / mDuration * static_cast<float>(span) : static_cast<float>(span);
  // The bounds swap for a falling roll because clamp needs the lower one first. From 100 to 50
  // over 2 seconds, 0.5 seconds gives -12.5, which the cast cuts to -12, so 88 is shown.
  part = span >= 0 ? std::clamp(part, 0.0f, static_cast<float>(span))
                   : std::clamp(part, static_cast<float>(span), 0.0f);
  int value = mStartNum + static_cast<int>(part);
  if (mDirIsAdd ? value >= mEndNum : value <= mEndNum) value = mEndNum;
  mCurNum.SetValue(value);
  const bool more = mDirIsAdd ? mCurNum.Value() < mEndNum : mCurNum.Value() > mEndNum;
  if (!more) Dispose();
}

}  // namespace rounds
