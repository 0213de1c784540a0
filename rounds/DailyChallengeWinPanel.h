#pragma once
#include "frame/BasePanel.h"

namespace rounds {

// The panel of a won challenge (dailyChallengeWinPanel): share, or on to the calendar, which
// replays the win with the day's crown.
class DailyChallengeWinPanel : public frame::BasePanel {
  QB_COMPONENT(DailyChallengeWinPanel)
 public:
  void Share();
  void Continue();
};

}  // namespace rounds
