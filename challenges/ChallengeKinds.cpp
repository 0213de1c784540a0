#include "challenges/ChallengeKinds.h"

namespace challenges {

namespace {

using T = GameTargetType;

// The number target keeps the classic opening; the others lay their own.
// clang-format off
constexpr ChallengeKind kKinds[] = {
    // type                 name                 log stem        icon (nullptr: the target's block)
    //   hides goal, timed, paced, opening {start, rows, links}, templates
    {T::NumberTarget,       "NumberTarget",      "NumberC",      nullptr,
         false,      false, false, {0, 0, 0},                    6},
    {T::TimeLimitedTarget,  "TimeLimitedTarget", "TimeLimitedC", "DailyChallenge/Select/dc_target_3min",
         false,      true,  false, {15, 4, 10},                  4},
    {T::SurvivalTarget,     "SurvivalTarget",    "SurvivalC",    "DailyChallenge/Select/dc_target_devil",
         true,       false, true,  {15, 6, 10},                  4},
    {T::UpMoreRowsOneTime,  "UpMoreRowsOneTime", "UpTwoLinesC",  "DailyChallenge/Select/dc_target_2lines",
         false,      false, true,  {5, 2, 0},                    4},
};
// clang-format on

constexpr bool RowsFollowTheEnumeration() {
  int i = 0;
  for (const ChallengeKind& k : kKinds)
    if (static_cast<int>(k.type) != i++) return false;
  return i == static_cast<int>(kLastGameTargetType) + 1;
}
static_assert(RowsFollowTheEnumeration(), "one row per kind, in the order of GameTargetType");

}  // namespace

std::span<const ChallengeKind> AllKinds() {
  return kKinds;
}

const ChallengeKind* FindKind(GameTargetType t) {
  const int i = static_cast<int>(t);
  if (i < 0 || i > static_cast<int>(kLastGameTargetType)) return nullptr;
  return &kKinds[i];
}

bool IsTimedKind(GameTargetType t) {
  const ChallengeKind* k = FindKind(t);
  return k && k->timed;
}

}  // namespace challenges
