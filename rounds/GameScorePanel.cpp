#include "rounds/GameScorePanel.h"

#include "board/MergeGameLogic.h"
#include "engine/Drawables.h"
#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

namespace {
constexpr int kStartNumbers[] = {5, 10, 15};

// The mark shown for a stored start number: 15 and 10 as they are, anything else as 5.
int ShownStartNumber(int gameStartNumber) {
  return gameStartNumber == 15 || gameStartNumber == 10 ? gameStartNumber : 5;
}
}  // namespace

const frame::SceneRef<GameScorePanel> GameScorePanel::kSceneRefs[] = {
    {"tog_Number5", &GameScorePanel::tog_Number5},
    {"tog_Number10", &GameScorePanel::tog_Number10},
    {"tog_Number15", &GameScorePanel::tog_Number15},
    {"img_Number5_Select", &GameScorePanel::img_Number5_Select},
    {"img_Number10_Select", &GameScorePanel::img_Number10_Select},
    {"img_Number15_Select", &GameScorePanel::img_Number15_Select},
    {"txt_Diamond", &GameScorePanel::txt_Diamond},
    {"txt_Score", &GameScorePanel::txt_Score},
    {"txt_TwentyCount", &GameScorePanel::txt_TwentyCount},
    {"txt_BestScore", &GameScorePanel::txt_BestScore},
    {"ButtonRate", &GameScorePanel::ButtonRate},
};

void GameScorePanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void GameScorePanel::Awake() {
  engine::GameObject* self = gameObject();
  frame::ResolveSceneRefs(kSceneRefs, *this, self);
  // A toggle that was not found is skipped. The number is captured by value, so each listener
  // knows which toggle it serves.
  for (int n : kStartNumbers)
    if (engine::Toggle* t = ToggleOf(n)) {
      // The marks are the panel's; the toggles' own on-graphic would fight them.
      t->graphic.reset();
      t->listener = [this, n](bool on) { KeepOneToggleOn(n, on); };
    }
}

// Also the first showing: OnEnable follows Awake, so each showing reports once.
void GameScorePanel::OnEnable() {
  initGameScorePanel();
}

// Numbers other than 15 and 10 fall to the toggle for 5. The result is null when the object or its
// Toggle is absent, so callers check it.
engine::Toggle* GameScorePanel::ToggleOf(int number) const {
  const GameObjectRef& ref = number == 15 ? tog_Number15 : number == 10 ? tog_Number10 : tog_Number5;
  engine::GameObject* go = ref.get();
  return go ? go->GetComponent<engine::Toggle>() : nullptr;
}

void GameScorePanel::initGameScorePanel() {
  player::PlayerManager* pm = frame::GameContext::Players();
  if (!pm) return;
  const player::PlayerData& pd = *pm->GetPlayerData();
  frame::ui::SetText(txt_Diamond, std::to_string(pd.curDiamond));
  frame::ui::SetText(txt_Score, std::to_string(pd.curScore));
  frame::ui::SetText(txt_BestScore, "BEST " + std::to_string(pd.maxScore));
  frame::ui::SetText(txt_TwentyCount, "x " + std::to_string(pd.curTwentyCount));
  const int shown = ShownStartNumber(pd.gameStartNumber);
  ShowSelectMark(shown);
  for (int n : kStartNumbers)
    if (engine::Toggle* t = ToggleOf(n)) t->SetIsOn(n == shown, false);
  frame::ui::Show(ButtonRate, true);
  PanelServices& s = PanelServices::Get();
  s.ReportScoreToLeaderboard(Leaderboard::leaderboard_best_score, pd.curScore);
  s.ReportScoreToLeaderboard(Leaderboard::leaderboard_max_twenty, pd.curTwentyCount);
}

// All three marks go off before one goes on, so the mark of an earlier choice cannot stay.
void GameScorePanel::ShowSelectMark(int number) {
  frame::ui::Show(img_Number5_Select, false);
  frame::ui::Show(img_Number10_Select, false);
  frame::ui::Show(img_Number15_Select, false);
  frame::ui::Show(number == 15   ? img_Number15_Select
                  : number == 10 ? img_Number10_Select
                                 : img_Number5_Select,
                  true);
}

// With 10 chosen, switching 15 on turns 5 and 10 off. Switching 10 off by hand finds no other
// toggle on, so 10 is switched on again.
void GameScorePanel::KeepOneToggleOn(int number, bool on) {
  if (on) {
    for (int n : kStartNumbers)
      if (n != number)
        if (engine::Toggle* t = ToggleOf(n)) t->SetIsOn(false, false);
    return;
  }
  // Switching the chosen one off leaves it on, as a group without an empty choice does.
  for (int n : kStartNumbers)
    if (engine::Toggle* t = ToggleOf(n); t && t->isOn) return;
  if (engine::Toggle* t = ToggleOf(number)) t->SetIsOn(true, false);
}

void GameScorePanel::ClickNumber(int number, const char* event) {
  engine::Toggle* t = ToggleOf(number);
  // A click that leaves its toggle off is no choice: it logs nothing and stores nothing.
  if (!t || !t->isOn) return;
  panel::LogEvent(event);
  panel::ButtonSound();
  // The number goes into the player's record, and no save is asked for here. The mark follows even
  // without a player manager.
  if (player::PlayerManager* pm = frame::GameContext::Players())
    pm->GetPlayerData()->gameStartNumber = number;
  ShowSelectMark(number);
}

void GameScorePanel::ClickNumber5() {
  ClickNumber(5, "ClickStartWith5AtScore");
}
void GameScorePanel::ClickNumber10() {
  ClickNumber(10, "ClickStartWith10AtScore");
}
void GameScorePanel::ClickNumber15() {
  ClickNumber(15, "ClickStartWith15AtScore");
}

void GameScorePanel::ClickRetry() {
  panel::ButtonSound();
  frame::ui::HideSelf(this);
  panel::Resume();
  panel::RetryClassic();
}

void GameScorePanel::ClickDailyChallenge() {
  panel::ButtonSound();
  frame::ui::HideSelf(this);
  board::MergeGameLogic::Services().ShowPanel("DailyChallenge");
}

// The panel does not hide itself here, unlike on retry; GoHome takes over from this point.
void GameScorePanel::ClickBackHome() {
  panel::ButtonSound();
  panel::GoHome();
}

void GameScorePanel::ClickEmail() {
  panel::ButtonSound();
  PanelServices::Get().SendEmail();
}

void GameScorePanel::ClickShare() {
  panel::ButtonSound();
  board::MergeGameLogic::Services().GameShare();
}

void GameScorePanel::OnRate() {
  PanelServices::Get().Log("StartPanel OnRate...");
  PanelServices::Get().RateUs();
}

}  // namespace rounds
