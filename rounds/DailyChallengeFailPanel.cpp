/*
 * Shows the number reached in a lost challenge and turns its two buttons into a new round or a
 * return to the calendar. Either way the panel hides itself; only the retry touches the board and
 * the player manager.
 */
#include "rounds/DailyChallengeFailPanel.h"

#include "board/MergeGameLogic.h"
#include "frame/GameContext.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

const frame::SceneRef<DailyChallengeFailPanel> DailyChallengeFailPanel::kSceneRefs[] = {
    {"img_Number", &DailyChallengeFailPanel::img_Number},
};

void DailyChallengeFailPanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void DailyChallengeFailPanel::Awake() {
  frame::ResolveSceneRefs(kSceneRefs, *this, gameObject());
}

void DailyChallengeFailPanel::InitNumberImage(int curMaxNumber) {
  frame::ui::SetSprite(img_Number, panel::NumberSprite(curMaxNumber));
}

void DailyChallengeFailPanel::ClickRetryBtn() {
  panel::ButtonSound();
  frame::ui::HideSelf(this);
  board::MergeGameLogic* logic = panel::Controller();
  if (logic) logic->GameResumed();
  // Set before StartGame, so the challenge status is in place when the round begins. The board and
  // the manager are checked separately, and a missing one skips only its own steps.
  if (player::PlayerManager* pm = frame::GameContext::Players()) pm->SetDailyChallengeStatus();
  if (logic) logic->StartGame();
}

void DailyChallengeFailPanel::ClickCloseBtn() {
  panel::ButtonSound();
  board::MergeGameLogic::Services().ShowPanel("DailyChallenge");
  frame::ui::HideSelf(this);
}

}  // namespace rounds
