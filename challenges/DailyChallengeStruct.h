#pragma once
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <vector>

#include "challenges/ChallengeSt.h"

namespace challenges {

// One day's results: the challenges won, in the order they were first won.
class DailyChallengeStruct {
 public:
  std::string DateKey;
  std::vector<ChallengeSt> ChallengeSts;

  DailyChallengeStruct();
  explicit DailyChallengeStruct(std::string dateKey);

  // The first entry with that Index, or nullptr.
  ChallengeSt* GetDataByIndex(int index);
  // Marks (or adds) the entry as won and saves every result at once; false does nothing.
  void UpdateChallenge(int index, bool isCompleted);
  // The flag of the last entry with that Index; false when there is none.
  bool IsCompleted(int index) const;
  // Whether any of the day's challenges has been won.
  bool IsCompleted() const;

  bool operator==(const DailyChallengeStruct& o) const {
    return DateKey == o.DateKey && ChallengeSts == o.ChallengeSts;
  }

  // {"DateKey": "...", "ChallengeSts": [{"Index": n, "IsCompleted": b} ...]}
  nlohmann::json ToJson() const;
  // False, with the reason in `why`, when the value does not have that shape.
  static bool FromJson(const nlohmann::json& value, DailyChallengeStruct& out, std::string* why);
};

}  // namespace challenges
