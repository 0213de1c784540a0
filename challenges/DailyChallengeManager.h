#pragma once
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "challenges/DailyChallengeStruct.h"
#include "challenges/GameTarget.h"
#include "frame/Singleton.h"
#include "frame/TimeTool.h"

namespace engine {
class SaveStore;
}

namespace challenges {

// The won daily challenges, by date key, kept in the save file under "dc.save". Results only
// grow: a day's record appears with its first win and every win is saved at once.
class DailyChallengeManager : public frame::Singleton<DailyChallengeManager> {
  friend class frame::Singleton<DailyChallengeManager>;

 public:
  using Date = NexmoorFramework::TimeTool::Date;
  static constexpr const char* SAVE_KEY = "dc.save";

  // Builds the challenge catalogue, then reads the stored results.
  void Init() override;
  // Replaces the results with the stored ones when the key exists, read day by day. When a day
  // or the whole value cannot be read, the stored value is kept under a backup key
  // ("dc.save.unreadable" ...) with a warning, and the readable days stand.
  void Load();
  // Writes every result under "dc.save", done when it returns. A stored value that could not
  // be read and has not been copied aside yet is never overwritten: then nothing is written.
  bool Save();

  // "20210305": the year as it is, month and day padded to two digits.
  static std::string GetDataKey(const Date& date);
  // Whether at least one of that day's challenges has been won.
  bool IsCompleted(const Date& date) const;
  DailyChallengeStruct* GetDailyChallengeStruct(const Date& date);
  DailyChallengeStruct* GetDailyChallengeStruct(const std::string& dateKey);
  // Stores dcData under the key and returns the stored record. The key must be new; for a key
  // already there the existing record is kept and returned.
  DailyChallengeStruct* AddDailyChallenge(const Date& date, DailyChallengeStruct dcData);
  DailyChallengeStruct* AddDailyChallenge(const std::string& dateKey, DailyChallengeStruct dcData);
  // Records the win of a challenge offered for target.dateKey at template position
  // target.index, and saves.
  void HandleChallengeWin(const GameTarget& target);
  // How many days of the month have at least one win.
  int GetCompletedNum(int year, int month) const;

  const std::map<std::string, DailyChallengeStruct>& Data() const { return mDCData; }
  // The results in their stored form.
  nlohmann::json ToJson() const;
  // The value under "dc.save" exactly as stored: null when there is none, the text itself
  // when it is not JSON.
  nlohmann::json DumpChallenges() const;

  // Empties the results as a fresh process has them, for programs that run the game more than
  // once; the save file is not touched.
  void ResetForNewRun();

 private:
  DailyChallengeManager() = default;
  engine::SaveStore* Store() const;
  // Makes sure the bytes under "dc.save" are also under a backup key; the key holding them,
  // or "" when they could not be kept.
  std::string KeepStoredValueAside(engine::SaveStore& store);

  std::map<std::string, DailyChallengeStruct> mDCData;
  // The stored value could not be read and no copy of it is known to exist.
  bool mStoredValueUnsafe = false;
};

}  // namespace challenges
