#include "challenges/GameTarget.h"

namespace challenges {

std::string GameTarget::GetChallengeName() const {
  switch (targetType) {
    case GameTargetType::NumberTarget:
      return "NumberTarget";
    case GameTargetType::TimeLimitedTarget:
      return "TimeLimitedTarget";
    case GameTargetType::SurvivalTarget:
      return "SurvivalTarget";
    case GameTargetType::UpMoreRowsOneTime:
      return "UpMoreRowsOneTime";
  }
  return "";
}

std::string GameTarget::ToString() const {
  return GetChallengeName() + " => XXX";
}

}  // namespace challenges
