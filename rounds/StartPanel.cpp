#include "rounds/StartPanel.h"

#include <string>

#include "board/MergeGameLogic.h"
#include "engine/Layout.h"
#include "frame/FactoryManager.h"
#include "frame/GameContext.h"
#include "frame/LogManager.h"
#include "frame/MergeGameSceneState.h"
#include "frame/StringManager.h"
#include "frame/UIFacade.h"
#include "frame/UIHelpers.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "services/AudioManager.h"

namespace rounds {

namespace {
constexpr int kNumbers[] = {5, 10, 15};
}  // namespace

void StartPanel::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  ctx.RefComponent(f, "tog_Number5", tog_Number5);
  ctx.RefComponent(f, "tog_Number10", tog_Number10);
  ctx.RefComponent(f, "tog_Number15", tog_Number15);
  ctx.RefObject(f, "img_Number5_Select", img_Number5_Select);
  ctx.RefObject(f, "img_Number10_Select", img_Number10_Select);
  ctx.RefObject(f, "img_Number15_Select", img_Number15_Select);
  ctx.RefComponent(f, "btn_Effect", btn_Effect);
  ctx.RefComponent(f, "btn_Vibrate", btn_Vibrate);
  ctx.RefObject(f, "ButtonRate", ButtonRate);
  ctx.RefObject(f, "pnl_BestScore", pnl_BestScore);
  ctx.RefObject(f, "txt_BestScore", txt_BestScore);
}

void StartPanel::PlayButtonSound() {
  if (mUIFacade) mUIFacade->PlayButtonAudioClip();
}

// Gives null both for a number other than 5, 10 or 15 and for a reference that has no toggle
// behind it, so callers test the result.
engine::Toggle* StartPanel::ToggleOf(int number) const {
  switch (number) {
    case 5:
      return tog_Number5.get();
    case 10:
      return tog_Number10.get();
    case 15:
      return tog_Number15.get();
    default:
      return nullptr;
  }
}

// Hides the three marks before lighting one, so no more than one is left showing whichever was lit
// before. A number other than 10 or 15 falls to the mark of 5.
void StartPanel::ShowMark(int number) {
  for (auto* mark : {&img_Number5_Select, &img_Number10_Select, &img_Number15_Select})
    if (engine::GameObject* g = mark->get()) g->SetActive(false);
  const engine::Ref<engine::GameObject>& shown = number == 15   ? img_Number15_Select
                                                 : number == 10 ? img_Number10_Select
                                                                : img_Number5_Select;
  if (engine::GameObject* g = shown.get()) g->SetActive(true);
}

void StartPanel::SyncToggles(int number) {
  // The toggles are a group with one always on: the chosen one, silently.
  for (int n : kNumbers)
    if (engine::Toggle* t = ToggleOf(n)) t->SetIsOn(n == number, false);
}

void StartPanel::InitPanel() {
  frame::BasePanel::InitPanel();
  if (engine::GameObject* rate = ButtonRate.get()) rate->SetActive(true);
  player::PlayerManager* pm = frame::GameContext::Players();
  int start = pm ? pm->GetPlayerData()->gameStartNumber : 5;
  int shown = start == 15 || start == 10 ? start : 5;
  ShowMark(shown);
  SyncToggles(shown);
  const int best = pm ? pm->GetPlayerData()->maxScore : 0;
  frame::ui::Show(pnl_BestScore, best > 0);
  frame::ui::SetText(txt_BestScore, "BEST " + std::to_string(best));
  if (pm) pm->SetNormalGameStatus();
  CheckNeedShowDailyChallengeGuidePanel();
}

void StartPanel::CheckNeedShowDailyChallengeGuidePanel() {
  player::PlayerManager* pm = frame::GameContext::Players();
  // Two limits apply. The flag on the manager blocks a second showing for as long as it stays set,
  // and the count in the player data ends the showings for good: counts 0, 1 and 2 pass, and the
  // third showing raises it to 3, which returns below.
  if (!pm || pm->hasShownDailyChallengeGuidePanel) return;
  player::PlayerData* d = pm->GetPlayerData();
  if (d->dailyChallengeShowTimes > 2) return;
  pm->hasShownDailyChallengeGuidePanel = true;
  d->dailyChallengeShowTimes += 1;
  if (mUIFacade) mUIFacade->ShowPanelInDict(frame::StringManager::DailyChallengeGuidePanel);
}

// Handles both directions of a toggle change. If the toggle is now on, or is missing, the number
// is stored and marked; if it is now off, the call only makes sure that some toggle remains on.
void StartPanel::ClickNumber(int number) {
  engine::Toggle* own = ToggleOf(number);
  if (own && !own->isOn) {
    // Switched off by a click of its own: the group keeps it on, and nothing else changes.
    bool anyOn = false;
    for (int n : kNumbers)
      if (engine::Toggle* t = ToggleOf(n)) anyOn = anyOn || t->isOn;
    // None on means the player clicked the toggle that was already chosen. It goes back on
    // silently, since a notification would log and store the same choice again.
    if (!anyOn) own->SetIsOn(true, false);
    return;
  }
  frame::LogManager::LogCommonEvent("ClickStartWith" + std::to_string(number), "", 0);
  PlayButtonSound();
  if (player::PlayerManager* pm = frame::GameContext::Players())
    pm->GetPlayerData()->gameStartNumber = number;
  ShowMark(number);
  // These changes do notify, so the method can be entered again. Going from 5 to 10,
  // ClickNumber(10) switches 5 off, ClickNumber(5) finds its own toggle off and 10 still on, and
  // returns without touching the stored 10.
  for (int n : kNumbers)
    if (engine::Toggle* t = ToggleOf(n); t && n != number && t->isOn) t->SetIsOn(false);
}

void StartPanel::ClickNumber5() {
  ClickNumber(5);
}
void StartPanel::ClickNumber10() {
  ClickNumber(10);
}
void StartPanel::ClickNumber15() {
  ClickNumber(15);
}

void StartPanel::StartGame() {
  frame::LogManager::LogCommonEvent("StartPanelClickStartGame", "IAP", 1);
  PlayButtonSound();
  if (mUIFacade) mUIFacade->ChangeSceneState<frame::MergeGameSceneState>();
}

void StartPanel::StartGameWithNewUserGuide() {
  frame::LogManager::LogCommonEvent("StartPanelClickStartGameWithGuide", "IAP", 1);
  PlayButtonSound();
  // Set before the change of scene, so the flag is in place by the time the game scene's code
  // runs.
  if (player::PlayerManager* pm = frame::GameContext::Players()) pm->GetPlayerData()->isNewUser = true;
  if (mUIFacade) mUIFacade->ChangeSceneState<frame::MergeGameSceneState>();
}

void StartPanel::OpenOrCloseEffect() {
  services::AudioManager::Instance()->CloseOrOpenEffectMusic();
  RefreshEffectBtn();
  // After the flip, so the click is heard only when effects have just come on.
  PlayButtonSound();
}

// Reads the switch from the audio manager rather than keeping a copy, so it has to be called after
// the flip to show the new state.
void StartPanel::RefreshEffectBtn() {
  frame::ui::SetSprite(btn_Effect.get(),
                       services::AudioManager::Instance()->IsEffectOpen() ? kEffectOn : kEffectOff);
}

void StartPanel::OpenOrCloseVibrate() {
  PlayButtonSound();
  services::AudioManager* audio = services::AudioManager::Instance();
  audio->OpenOrCloseVibrate();
  RefreshVibrateBtn();
  // Asked after the flip, so switching vibration on gives a sample of it at once and switching it
  // off gives none.
  if (audio->IsVibrateOpen()) board::MergeGameLogic::Services().MergeVibrate();
}

void StartPanel::RefreshVibrateBtn() {
  frame::ui::SetSprite(btn_Vibrate.get(),
                       services::AudioManager::Instance()->IsVibrateOpen() ? kVibrateOn : kVibrateOff);
}

void StartPanel::SendEmail() {
  PlayButtonSound();
  PanelServices::Get().SendEmail();
}

void StartPanel::OnRate() {
  frame::LogManager::Log("StartPanel OnRate...");
  PanelServices::Get().RateUs();
}

void StartPanel::OpenDailyChallenge() {
  PlayButtonSound();
  if (mUIFacade) mUIFacade->ShowPanelInDict(frame::StringManager::DailyChallengePanel);
}

}  // namespace rounds
