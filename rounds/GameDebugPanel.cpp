/*
 * Keeps four hand-set numbers, mirrors each in its text, and builds a challenge target from them
 * when a start button is pressed. The start buttons meet in StartChallenge, which stores the
 * target through the player manager and then gets a round going, on the present board or by
 * changing to the game screen. The numbers return to their defaults whenever the panel is enabled.
 */
#include "rounds/GameDebugPanel.h"

#include "board/MergeGameLogic.h"
#include "challenges/DailyChallengeManager.h"
#include "frame/GameContext.h"
#include "frame/GameManager.h"
#include "frame/MergeGameSceneState.h"
#include "frame/TimeTool.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "player/PlayerManager.h"
#include "rounds/DailyChallengeTitlePanel.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

const frame::SceneRef<GameDebugPanel> GameDebugPanel::kSceneRefs[] = {
    {"txt_TargetNumber", &GameDebugPanel::txt_TargetNumber},
    {"txt_TargetCount", &GameDebugPanel::txt_TargetCount},
    {"txt_UpRowCount", &GameDebugPanel::txt_UpRowCount},
    {"txt_TimeScale", &GameDebugPanel::txt_TimeScale},
};

void GameDebugPanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void GameDebugPanel::Awake() {
  engine::GameObject* self = gameObject();
  frame::ResolveSceneRefs(kSceneRefs, *this, self);
  playerManager = frame::GameContext::Players();
  initData();
  initUI();
}

void GameDebugPanel::OnEnable() {
  initData();
  initUI();
}

// Repeats the header's initial values; without this a reopened panel would keep the numbers of its
// last use.
void GameDebugPanel::initData() {
  targetNumber = 22;
  targetCount = 1;
  upRowCount = 1;
  timeScale = 1;
}

void GameDebugPanel::initUI() {
  frame::ui::SetText(txt_TargetNumber, std::to_string(targetNumber));
  frame::ui::SetText(txt_TargetCount, std::to_string(targetCount));
  frame::ui::SetText(txt_UpRowCount, std::to_string(upRowCount));
  frame::ui::SetText(txt_TimeScale, DailyChallengeTitlePanel::FormatPlain(timeScale));
}

void GameDebugPanel::AddTargetNumber() {
  // Number and text must change together, because nothing else redraws the text until the panel is
  // enabled again. The same holds for the other steppers below.
  ++targetNumber;
  frame::ui::SetText(txt_TargetNumber, std::to_string(targetNumber));
}
void GameDebugPanel::SubTargetNumber() {
  --targetNumber;
  frame::ui::SetText(txt_TargetNumber, std::to_string(targetNumber));
}
void GameDebugPanel::AddTargetCount() {
  ++targetCount;
  frame::ui::SetText(txt_TargetCount, std::to_string(targetCount));
}
void GameDebugPanel::SubTargetCount() {
  --targetCount;
  frame::ui::SetText(txt_TargetCount, std::to_string(targetCount));
}
void GameDebugPanel::AddUpRowCount() {
  ++upRowCount;
  frame::ui::SetText(txt_UpRowCount, std::to_string(upRowCount));
}
void GameDebugPanel::SubUpRowCount() {
  --upRowCount;
  frame::ui::SetText(txt_UpRowCount, std::to_string(upRowCount));
}
void GameDebugPanel::AddTimeScale() {
  // The text shows the float's own value, so the rounding of repeated steps is visible: three
  // presses from 1 give 1.3000001.
  timeScale += 0.1f;
  frame::ui::SetText(txt_TimeScale, DailyChallengeTitlePanel::FormatPlain(timeScale));
}
void GameDebugPanel::SubTimeScale() {
  timeScale -= 0.1f;
  frame::ui::SetText(txt_TimeScale, DailyChallengeTitlePanel::FormatPlain(timeScale));
}

void GameDebugPanel::ClickBtnNumberTarget() {
  StartChallenge(targetBuilder.CreateNumberTarget(targetNumber, targetCount));
}
void GameDebugPanel::ClickBtnTimeLimited() {
  // The limit is fixed at 180 seconds, three minutes on the title bar; timeScale and upRowCount
  // play no part here.
  StartChallenge(targetBuilder.CreateTimeLimitedTarget(targetNumber, targetCount, 180.0f));
}
void GameDebugPanel::ClickBtnSurvival() {
  StartChallenge(targetBuilder.CreateSurvivalTarget(targetNumber, targetCount, timeScale, upRowCount));
}
void GameDebugPanel::ClickUpMoreRow() {
  StartChallenge(targetBuilder.CreateUpMoreRowTarget(targetNumber, targetCount, timeScale, upRowCount));
}

void GameDebugPanel::Close() {
  panel::ButtonSound();
  frame::ui::HideSelf(this);
}

void GameDebugPanel::StartChallenge(const challenges::GameTarget& built) {
  if (!playerManager) playerManager = frame::GameContext::Players();
  // A hand-made challenge counts as today's, so a win is stored under a real date.
  challenges::GameTarget target = built;
  // A key the builder has already set is kept. The change goes into a copy because the argument is
  // const.
  if (target.dateKey.empty())
    target.dateKey = challenges::DailyChallengeManager::GetDataKey(NexmoorFramework::TimeTool::GetDate());
  // Stored before either way of starting, since neither is handed the target: StartGame takes no
  // argument and the scene change carries none.
  if (playerManager) playerManager->SetGameTarget(target);
  if (board::MergeGameLogic* logic = panel::Controller()) {
    // A board left paused by an earlier round's panel would keep the new round frozen.
    logic->GameResumed();
    logic->StartGame();
  } else if (frame::UIFacade* facade = frame::GameContext::Facade()) {
    // From the start screen: the game screen starts the stored target when it opens.
    facade->ChangeSceneState<frame::MergeGameSceneState>();
  }
  // Reached on both paths, so the panel does not stay open over the new round.
  frame::ui::HideSelf(this);
}

}  // namespace rounds
