#include "rounds/DailyChallengeWinPanel.h"

#include "board/MergeGameLogic.h"
#include "challenges/DailyChallengePanel.h"
#include "frame/UIFacade.h"
#include "rounds/PanelSupport.h"

namespace rounds {

void DailyChallengeWinPanel::Share() {
  panel::ButtonSound();
  board::MergeGameLogic::Services().GameShare();
}

void DailyChallengeWinPanel::Continue() {
  panel::ButtonSound();
  frame::ui::HideSelf(this);
  board::MergeGameLogic::Services().ShowPanel("DailyChallenge");
  // The calendar is the current state's panel; without a running root (tests) only the request
  // above is made.
  if (!mUIFacade) return;
  if (auto* calendar = dynamic_cast<challenges::DailyChallengePanel*>(mUIFacade->GetPanel("DailyChallenge")))
    calendar->PlayWinAnim();
}

}  // namespace rounds
