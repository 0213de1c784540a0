#pragma once
#include "frame/BasePanel.h"

namespace challenges {

// Introduces the daily challenges and leads to the calendar.
class DailyChallengeGuidePanel : public frame::BasePanel {
  QB_COMPONENT(DailyChallengeGuidePanel)
 public:
  void Start() override;
  void ClickGoBtn();
  void ClickCloseBtn();
};

}  // namespace challenges
