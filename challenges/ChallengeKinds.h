#pragma once
#include <span>
#include <string>

#include "challenges/GameTarget.h"

namespace challenges {

// How a kind lays the first rows: the highest number drawn, the rows laid and the links among
// them. A start of 0 keeps the classic opening the player chose.
struct OpeningBoard {
  int startNumber, rows, links;
};

// Everything the game knows about one challenge kind apart from its rule: adding a kind is a row
// in the table behind FindKind plus the code of whatever it does differently.
struct ChallengeKind {
  GameTargetType type;
  const char* name;     // as spelled in the enumeration
  const char* logStem;  // analytics events are "Start", "Finish" and "Fail" + this
  const char* icon;     // the selection screen's sprite; nullptr shows the target number's block
  bool hidesGoal;       // the selection screen shows "? ? ?" instead of the goal
  bool timed;           // against the clock: targetTime counts down
  bool paced;           // rows rise at timeScale, upRowCount at a time
  OpeningBoard opening;
  int templates;  // consecutive positions it holds in each difficulty's template list

  std::string StartEvent() const { return std::string("Start") + logStem; }
  std::string FinishEvent() const { return std::string("Finish") + logStem; }
  std::string FailEvent() const { return std::string("Fail") + logStem; }
};

// Every kind, in the order of the enumeration.
std::span<const ChallengeKind> AllKinds();

// The row of `t`; nullptr for a value outside the enumeration (a damaged record).
const ChallengeKind* FindKind(GameTargetType t);

// A challenge against the clock; false for an unknown kind.
bool IsTimedKind(GameTargetType t);

}  // namespace challenges
