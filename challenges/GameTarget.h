#pragma once
#include <string>

namespace challenges {

// Stored as its number (inside the player record too).
enum class GameTargetType : int {
  NumberTarget = 0,
  TimeLimitedTarget = 1,
  SurvivalTarget = 2,
  UpMoreRowsOneTime = 3
};
// The highest kind; a stored value above it is damaged. The kind table (ChallengeKinds.cpp) must
// hold one row for each value up to here, which it checks when compiled.
constexpr GameTargetType kLastGameTargetType = GameTargetType::UpMoreRowsOneTime;

// One challenge: what to build, how often, and the pace settings. Plain record, saved inside the
// player record by field name. targetTime counts only for timed targets, upRowCount and
// timeScale only for the paced kinds; speedScale is carried along and read by nothing.
class GameTarget {
 public:
  GameTargetType targetType = GameTargetType::NumberTarget;
  int targetNumber = 20;
  int targetCount = 3;
  float targetTime = 300.0f;
  int upRowCount = 1;
  float speedScale = 1.0f;
  float timeScale = 1.0f;
  // 0 easy, 1 normal, 2 hard: the template list it comes from.
  int diffculty = 0;
  // Its position in that list, 0-17.
  int index = 0;
  // The day it was offered for, "20210315"; stamped by the selection screen.
  std::string dateKey;

  // The kind's name as spelled in the enumeration; "" for a value outside it.
  std::string GetChallengeName() const;
  std::string ToString() const;
};

}  // namespace challenges
