#pragma once
#include <string>

namespace challenges {

enum class GameTargetType : int { NumberTarget = 0, TimeLimitedTarget = 1, SurvivalTarget = 2, UpMoreRowsOneTime = 3 };

// One challenge: what to build, how often, and the pace settings. Plain record, saved inside the
// player record by field name.
class GameTarget {
 public:
  GameTargetType targetType = GameTargetType::NumberTarget;
  int targetNumber = 20;
  int targetCount = 3;
  float targetTime = 300.0f;
  int upRowCount = 1;
  float speedScale = 1.0f;
  float timeScale = 1.0f;
  int diffculty = 0;
  int index = 0;
  std::string dateKey;

  std::string GetChallengeName() const {
    switch (targetType) {
      case GameTargetType::NumberTarget: return "NumberTarget";
      case GameTargetType::TimeLimitedTarget: return "TimeLimitedTarget";
      case GameTargetType::SurvivalTarget: return "SurvivalTarget";
      case GameTargetType::UpMoreRowsOneTime: return "UpMoreRowsOneTime";
    }
    return "";
  }
  std::string ToString() const { return GetChallengeName() + " => XXX"; }
};

}  // namespace challenges
