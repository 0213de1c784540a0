/*
 * Builds challenge records and returns them by value. The four named creators each fix one kind
 * and pass their arguments on to Create, which consults the kind table to decide which settings
 * the record takes over.
 */
#include "challenges/GameTargetBuilder.h"

#include "challenges/ChallengeKinds.h"

namespace challenges {

GameTarget GameTargetBuilder::Create(GameTargetType kind, int targetNumber, int targetCount,
                                     float timeOrScale, int upRowCount) const {
  GameTarget t;
  t.targetType = kind;
  t.targetNumber = targetNumber;
  t.targetCount = targetCount;
  const ChallengeKind* k = FindKind(kind);
  // One float argument serves two fields: a timed kind stores it as targetTime, a paced kind as
  // timeScale. For a kind that is neither, it is dropped, as is upRowCount.
  if (k && k->timed) t.targetTime = timeOrScale;
  if (k && k->paced) {
    t.timeScale = timeOrScale;
    t.upRowCount = upRowCount;
  }
  return t;
}

// The zeros are only fillers: while the kind table marks this kind neither timed nor paced, they
// never reach the record.
GameTarget GameTargetBuilder::CreateNumberTarget(int targetNumber, int targetCount) const {
  return Create(GameTargetType::NumberTarget, targetNumber, targetCount, 0, 0);
}

GameTarget GameTargetBuilder::CreateTimeLimitedTarget(int targetNumber, int targetCount,
                                                      float targetTime) const {
  return Create(GameTargetType::TimeLimitedTarget, targetNumber, targetCount, targetTime, 0);
}

GameTarget GameTargetBuilder::CreateSurvivalTarget(int targetNumber, int targetCount, float timeScale,
                                                   int upRowCount) const {
  return Create(GameTargetType::SurvivalTarget, targetNumber, targetCount, timeScale, upRowCount);
}

GameTarget GameTargetBuilder::CreateUpMoreRowTarget(int targetNumber, int targetCount, float timeScale,
                                                    int upRowCount) const {
  return Create(GameTargetType::UpMoreRowsOneTime, targetNumber, targetCount, timeScale, upRowCount);
}

}  // namespace challenges
