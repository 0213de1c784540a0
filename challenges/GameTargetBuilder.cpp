#include "challenges/GameTargetBuilder.h"

namespace challenges {

GameTarget GameTargetBuilder::CreateNumberTarget(int targetNumber, int targetCount) const {
  GameTarget t;
  t.targetType = GameTargetType::NumberTarget;
  t.targetNumber = targetNumber;
  t.targetCount = targetCount;
  return t;
}

GameTarget GameTargetBuilder::CreateTimeLimitedTarget(int targetNumber, int targetCount,
                                                      float targetTime) const {
  GameTarget t;
  t.targetType = GameTargetType::TimeLimitedTarget;
  t.targetNumber = targetNumber;
  t.targetCount = targetCount;
  t.targetTime = targetTime;
  return t;
}

GameTarget GameTargetBuilder::CreateSurvivalTarget(int targetNumber, int targetCount, float timeScale,
                                                   int upRowCount) const {
  GameTarget t;
  t.targetType = GameTargetType::SurvivalTarget;
  t.targetNumber = targetNumber;
  t.targetCount = targetCount;
  t.timeScale = timeScale;
  t.upRowCount = upRowCount;
  return t;
}

GameTarget GameTargetBuilder::CreateUpMoreRowTarget(int targetNumber, int targetCount, float timeScale,
                                                    int upRowCount) const {
  GameTarget t;
  t.targetType = GameTargetType::UpMoreRowsOneTime;
  t.targetNumber = targetNumber;
  t.targetCount = targetCount;
  t.timeScale = timeScale;
  t.upRowCount = upRowCount;
  return t;
}

}  // namespace challenges
