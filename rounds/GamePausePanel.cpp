/*
 * Shows the current score whenever the pause panel is enabled and maps its buttons to board,
 * sound, vibration and share actions. Resuming and retrying hide the panel before they let the
 * board run again; the two switches change a setting and then redraw their icon from it.
 */
#include "rounds/GamePausePanel.h"

#include "board/MergeGameLogic.h"
#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

const frame::SceneRef<GamePausePanel> GamePausePanel::kSceneRefs[] = {
    {"txt_ScoreNumber", &GamePausePanel::txt_ScoreNumber},
    {"btn_Effect", &GamePausePanel::btn_Effect},
    {"btn_Vibrate", &GamePausePanel::btn_Vibrate},
};

void GamePausePanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void GamePausePanel::Awake() {
  frame::ResolveSceneRefs(kSceneRefs, *this, gameObject());
}

// Also the first showing, right after Awake.
void GamePausePanel::OnEnable() {
  ShowScore();
}

void GamePausePanel::ShowScore() {
  if (player::PlayerManager* pm = frame::GameContext::Players())
    frame::ui::SetText(txt_ScoreNumber, std::to_string(pm->GetPlayerData()->curScore));
}

void GamePausePanel::ClickResume() {
  panel::ButtonSound();
  frame::ui::HideSelf(this);
  panel::Resume();
}

// The sound and the hiding come from ClickResume; playing the sound here as well would double it.
void GamePausePanel::ClickClose() {
  ClickResume();
}

void GamePausePanel::ClickRetry() {
  panel::ButtonSound();
  frame::ui::HideSelf(this);
  // Resumed before the retry, so the new round does not start on a paused board.
  panel::Resume();
  panel::RetrySameKind();
}

void GamePausePanel::ClickBackToStartScene() {
  panel::ButtonSound();
  panel::GoHome();
}

void GamePausePanel::ClickEffect() {
  PanelServices::Get().CloseOrOpenEffectMusic();
  RefreshEffectBtn();
  panel::ButtonSound();  // heard only when effects were just switched on
}

void GamePausePanel::ClickVibrate() {
  panel::ButtonSound();
  PanelServices::Get().OpenOrCloseVibrate();
  RefreshVibrateBtn();
  // Comes after the switch, so the new setting is already in force; skipped when there is no
  // board.
  if (board::MergeGameLogic* logic = panel::Controller()) logic->PlayMergeVibrate();
}

void GamePausePanel::RefreshEffectBtn() {
  // Read back from the service instead of kept here, so the icon follows the real setting.
  frame::ui::SetSprite(btn_Effect, PanelServices::Get().IsEffectOpen() ? kEffectOn : kEffectOff);
}

void GamePausePanel::RefreshVibrateBtn() {
  frame::ui::SetSprite(btn_Vibrate, PanelServices::Get().IsVibrateOpen() ? kVibrateOn : kVibrateOff);
}

void GamePausePanel::ClickShare() {
  panel::ButtonSound();
  board::MergeGameLogic::Services().GameShare();
}

}  // namespace rounds
