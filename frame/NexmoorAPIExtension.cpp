/*
 * Backs the helpers for tween subscriptions, component visibility, number parsing and weighted
 * draws. A subscription and its tween's callback share one State, whose flags settle whether
 * completion or disposal came first. A weighted pick runs in steps: GetRandomWithWeight sums the
 * weights, Draw picks a number below the sum, and WeightPosition maps it back to an index.
 */
#include "frame/NexmoorAPIExtension.h"

#include <climits>

#include "engine/Engine.h"
#include "frame/LogManager.h"

namespace NexmoorFramework {

void TweenSubscription::Dispose() {
  if (!mState || mState->disposed) return;
  // Set before the kill, so a completion callback arriving from then on finds the subscription
  // ended and emits nothing.
  mState->disposed = true;
  if (!mState->done) mState->tween.Kill(false);
}

TweenSubscription TweenCompleteStream::Subscribe(std::function<void(engine::TweenHandle)> onNext,
                                                 std::function<void()> onCompleted) const {
  auto state = std::make_shared<TweenSubscription::State>();
  state->tween = mTween;
  engine::TweenHandle tween = mTween;
  tween.OnComplete([state, onNext = std::move(onNext), onCompleted = std::move(onCompleted)] {
    if (state->done || state->disposed) return;
    // Marked before the callbacks run, so calling Dispose from inside onNext does not kill a tween
    // that has already completed.
    state->done = true;
    if (onNext) onNext(state->tween);
    if (onCompleted) onCompleted();
  });
  return TweenSubscription(state);
}

void NexmoorAPIExtension::Show(engine::Component* component) {
  if (component && component->gameObject()) component->gameObject()->SetActive(true);
}

void NexmoorAPIExtension::Hide(engine::Component* component) {
  if (component && component->gameObject()) component->gameObject()->SetActive(false);
}

bool NexmoorAPIExtension::Do(bool curCondition, const std::function<void()>& action) {
  // An empty action is skipped, yet a true condition is still returned as true.
  if (curCondition && action) action();
  return curCondition;
}

int32_t NexmoorAPIExtension::ToInt(std::string_view selfStr, int32_t defaulValue) {
  auto isSpace = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t begin = 0, end = selfStr.size();
  while (begin < end && isSpace(selfStr[begin])) ++begin;
  while (end > begin && isSpace(selfStr[end - 1])) --end;
  bool negative = false;
  if (begin < end && (selfStr[begin] == '+' || selfStr[begin] == '-')) {
    negative = selfStr[begin] == '-';
    ++begin;
  }
  if (begin == end) return defaulValue;
  int64_t value = 0;
  for (size_t i = begin; i < end; ++i) {
    char c = selfStr[i];
    if (c < '0' || c > '9') return defaulValue;
    value = value * 10 + (c - '0');
    // Leaving here keeps a long digit run from overflowing value. The extra 1 lets "-2147483648"
    // through; "2147483648" also gets past and is refused by the range check after the sign is
    // applied.
    if (value > static_cast<int64_t>(INT32_MAX) + 1) return defaulValue;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return defaulValue;
  return static_cast<int32_t>(value);
}

int NexmoorAPIExtension::Draw(int n) {
  if (engine::Engine::HasCurrent()) return engine::Engine::Current().random.Range(0, n);
  static engine::Random fallback;  // only when no engine runs, e.g. a tool
  return fallback.Range(0, n);
}

// Weights {2, 0, 3} give the ranges [0,2), [2,2) and [2,5): draw 2 lands on index 2, a zero weight
// is never picked, and draw 5 gives -1.
int NexmoorAPIExtension::WeightPosition(const std::vector<int>& weights, int64_t draw) {
  int64_t low = 0;
  for (size_t i = 0; i < weights.size(); ++i) {
    if (draw >= low && draw < low + weights[i]) return static_cast<int>(i);
    low += weights[i];
  }
  return -1;
}

int NexmoorAPIExtension::GetRandomWithWeight(const std::vector<int>& weights) {
  // Summed in 64 bits, so large weights cannot overflow before the comparison with INT_MAX.
  int64_t total = 0;
  for (int w : weights) total += w;
  // A total beyond the generator's range cannot be drawn fairly; treated as unusable.
  int pos = -1;
  if (total <= INT_MAX) pos = WeightPosition(weights, Draw(static_cast<int>(total > 0 ? total : 0)));
  if (pos < 0) frame::LogManager::LogError("权值计算有误...");
  return pos;
}

}  // namespace NexmoorFramework
