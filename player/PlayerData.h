#pragma once
#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "challenges/GameTarget.h"
#include "engine/Clock.h"

namespace player {

// The one persisted record of the player. Fields are saved by name, in declared order.
class PlayerData {
 public:
  static constexpr int kBlockCount = 48;
  static constexpr int kConnectCount = 96;

  PlayerData();

  bool isInGaming = false;
  bool isInChallenge = false;
  int gameStartNumber = 5;
  int curTwentyCount = 0;
  int curScore = 0;
  int maxScore = 0;
  float curLevelTime = 0;
  float newLevelTime = 30;
  int curLeftRewardAdTimes = 3;
  std::array<int, kBlockCount> blockData{};
  std::array<int, kConnectCount> blockConnectData{};
  bool isFirstMerge15 = true;
  bool isFirstMerge20 = true;
  challenges::GameTarget curGameTarget;
  float challengeLeftTime = 0;
  bool isNewUser = true;
  bool isEffectOn = true;
  bool isVibrationOn = true;
  int curDiamond = 0;
  int userRoundCount = 0;
  engine::LocalDateTime time1DLogin;
  bool has1DLogin = false;
  bool has7DLogin = false;
  bool isFirstNewUserTeach = true;
  bool isFirstNewUserStep1 = true;
  bool isFirstNewUserStep3 = true;
  bool isFirstAllNewUserStep = true;
  bool isFirstMerge15ForLog = true;
  bool isFirstMerge20ForLog = true;
  bool isFirstShowChallengeGuide = true;
  bool isFirstShowCalendar = true;
  bool isFirstShowGameTarget = true;
  int rateLastShowRoundCount = 0;
  int rateShowTimes = 0;
  int dailyChallengeShowTimes = 0;

  // Not stored itself: the top-number count that goes with the board of the last snapshot, the
  // 20s then in flight included, so that a stored round counts each 20 once whether it landed
  // or was still flying when the process died. -1: store the live count.
  int snapshotTwentyCount = -1;

  // Every field back to its default (challengeLeftTime excepted); time1DLogin = now.
  void ResetGameData();
  void ClearBlockData();

  // The record as it is stored, fields in declared order.
  nlohmann::ordered_json ToJson() const;
  // Fills this record from a stored value: present fields overwrite, absent ones stay, unknown
  // ones are ignored, a field of the wrong type keeps its value and logs a warning (`source`
  // names where the value came from). Returns the number of fields rejected.
  // Fields out of their range then take their defaults, each with a warning.
  int LoadFromJson(const nlohmann::json& value, const std::string& source);
  // Puts every field outside its range back to its default with a warning naming it; the
  // number of fields changed. Board cells and link entries out of range are emptied one by one.
  int ClampToRanges(const std::string& source);
  // Sets one field ("curScore", "curGameTarget.targetNumber" ...) from a JSON value. False with
  // a reason for an unknown field or a value of the wrong type; nothing changes then.
  bool SetField(const std::string& field, const nlohmann::json& value, std::string* error);

  // Current local time of the engine's clock (system clock without an engine).
  static engine::LocalDateTime Now();
  static std::string FormatDateTime(const engine::LocalDateTime& t);

 private:
  struct kNoInit {};
  explicit PlayerData(kNoInit) {}
};

}  // namespace player
