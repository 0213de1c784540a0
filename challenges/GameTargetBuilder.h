#pragma once
#include "challenges/GameTarget.h"

namespace challenges {

// Makes fresh targets of each kind; every field it is not told about keeps the record's
// initial value (a survival target still says 300 s, index and difficulty stay 0).
class GameTargetBuilder {
 public:
  // A target of any kind: `timeOrScale` is the time for a timed kind and the time scale for a
  // paced one, `upRowCount` counts for paced kinds only; an unknown kind gets only its goal.
  GameTarget Create(GameTargetType kind, int targetNumber, int targetCount, float timeOrScale,
                    int upRowCount) const;
  GameTarget CreateNumberTarget(int targetNumber, int targetCount) const;
  GameTarget CreateTimeLimitedTarget(int targetNumber, int targetCount, float targetTime) const;
  GameTarget CreateSurvivalTarget(int targetNumber, int targetCount, float timeScale, int upRowCount) const;
  GameTarget CreateUpMoreRowTarget(int targetNumber, int targetCount, float timeScale, int upRowCount) const;
};

}  // namespace challenges
