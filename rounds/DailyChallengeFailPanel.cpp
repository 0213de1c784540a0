#include "rounds/DailyChallengeFailPanel.h"

#include "board/MergeGameLogic.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

void DailyChallengeFailPanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  ctx.RefObject(fields, "img_Number", img_Number);
}

void DailyChallengeFailPanel::Awake() {
  panel::Resolve(gameObject(), "img_Number", img_Number);
}

void DailyChallengeFailPanel::InitNumberImage(int curMaxNumber) {
  panel::SetSprite(img_Number, panel::NumberSprite(curMaxNumber));
}

void DailyChallengeFailPanel::ClickRetryBtn() {
  panel::ButtonSound();
  panel::HideSelf(this);
  board::MergeGameLogic* logic = panel::Controller();
  if (logic) logic->GameResumed();
  if (player::PlayerManager* pm = CurrentPlayerManager()) pm->SetDailyChallengeStatus();
  if (logic) logic->StartGame();
}

void DailyChallengeFailPanel::ClickCloseBtn() {
  panel::ButtonSound();
  board::MergeGameLogic::Services().ShowPanel("DailyChallenge");
  panel::HideSelf(this);
}

}  // namespace rounds
