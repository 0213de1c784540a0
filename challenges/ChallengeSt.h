#pragma once
#include <cstdint>

namespace challenges {

// One won challenge of a day. Index is the template's position in its list (0-17), not the
// slot on the selection screen: a day's three always sit at different positions.
struct ChallengeSt {
  int32_t Index = 0;
  bool IsCompleted = false;

  ChallengeSt() = default;
  ChallengeSt(int32_t index, bool isCompleted) : Index(index), IsCompleted(isCompleted) {}

  bool operator==(const ChallengeSt& o) const { return Index == o.Index && IsCompleted == o.IsCompleted; }
};

}  // namespace challenges
