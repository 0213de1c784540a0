#include "rounds/RoundsRegistry.h"

#include "engine/Layout.h"
#include "frame/BackKey.h"
#include "rounds/CommonMsgPanel.h"
#include "rounds/DailyChallengeFailPanel.h"
#include "rounds/DailyChallengeTitlePanel.h"
#include "rounds/DailyChallengeWinPanel.h"
#include "rounds/DebugPanelOpener.h"
#include "rounds/GameAfterRvAd.h"
#include "rounds/GameDebugPanel.h"
#include "rounds/GameGuidePanel.h"
#include "rounds/GamePausePanel.h"
#include "rounds/GameRateUsPanel.h"
#include "rounds/GameRewardAdCountDown.h"
#include "rounds/GameRewardAdPanel.h"
#include "rounds/GameScorePanel.h"
#include "rounds/NormalGameTitlePanel.h"
#include "rounds/StartPanel.h"
#include "rounds/StartSceneEventReceiver.h"

namespace rounds {

namespace {

// T is deduced from the member pointer, not from the name. If a method were inherited,
// &Derived::Method would have the base class's type, and the handler would be filed under the
// base's kTypeName.
template <class T>
void Bind(const char* name, void (T::*method)()) {
  engine::ComponentRegistry::RegisterMethod(T::kTypeName, name, [method](engine::Component* c, bool) {
    // A component that isn't a T, or a null one, makes the cast give null, and the event is
    // dropped without a call.
    if (auto* t = dynamic_cast<T*>(c)) (t->*method)();
  });
}

// A toggle's change event: a toggle switched off changes nothing, so only "on" reaches the handler.
template <class T>
void BindToggle(const char* name, void (T::*method)()) {
  engine::ComponentRegistry::RegisterMethod(T::kTypeName, name, [method](engine::Component* c, bool on) {
    // When the choice moves from 5 to 10, one toggle may report off and the other on. Only
    // ClickNumber10 then runs, so the old choice can't overwrite the new one.
    if (!on) return;
    if (auto* t = dynamic_cast<T*>(c)) (t->*method)();
  });
}

}  // namespace

void RegisterRoundsComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<GamePausePanel>();
  ComponentRegistry::Register<GameScorePanel>();
  ComponentRegistry::Register<GameRewardAdPanel>();
  ComponentRegistry::Register<GameRewardAdCountDown>();
  ComponentRegistry::Register<CountDownTicker>();
  ComponentRegistry::Register<GameAfterRvAd>();
  ComponentRegistry::Register<GameRateUsPanel>();
  ComponentRegistry::Register<CommonMsgPanel>();
  ComponentRegistry::Register<NormalGameTitlePanel>();
  ComponentRegistry::Register<DailyChallengeTitlePanel>();
  ComponentRegistry::Register<GameGuidePanel>();
  ComponentRegistry::Register<DailyChallengeWinPanel>();
  ComponentRegistry::Register<DailyChallengeFailPanel>();
  ComponentRegistry::Register<GameDebugPanel>();
  ComponentRegistry::Register<DebugPanelOpener>();
  ComponentRegistry::Register<StartPanel>();
  ComponentRegistry::Register<frame::BackKey>();  // the start screen says what Back does
  ComponentRegistry::Register<StartSceneEventReceiver>();

  Bind("ClickResume", &GamePausePanel::ClickResume);
  Bind("ClickClose", &GamePausePanel::ClickClose);
  Bind("ClickRetry", &GamePausePanel::ClickRetry);
  Bind("ClickBackToStartScene", &GamePausePanel::ClickBackToStartScene);
  Bind("ClickEffect", &GamePausePanel::ClickEffect);
  Bind("ClickVibrate", &GamePausePanel::ClickVibrate);
  Bind("ClickShare", &GamePausePanel::ClickShare);

  BindToggle("ClickNumber5", &GameScorePanel::ClickNumber5);
  BindToggle("ClickNumber10", &GameScorePanel::ClickNumber10);
  BindToggle("ClickNumber15", &GameScorePanel::ClickNumber15);
  Bind("ClickDoubleDiamond", &GameScorePanel::ClickDoubleDiamond);
  Bind("ClickRetry", &GameScorePanel::ClickRetry);
  Bind("ClickDailyChallenge", &GameScorePanel::ClickDailyChallenge);
  Bind("ClickBackHome", &GameScorePanel::ClickBackHome);
  Bind("ClickEmail", &GameScorePanel::ClickEmail);
  Bind("ClickShare", &GameScorePanel::ClickShare);
  Bind("OnRate", &GameScorePanel::OnRate);

  Bind("ClickGoOnPlaying", &GameRewardAdPanel::ClickGoOnPlaying);
  Bind("ClickGameOver", &GameRewardAdPanel::ClickGameOver);
  Bind("UpdateTimeCountDown", &GameRewardAdCountDown::UpdateTimeCountDown);

  Bind("ClickGetCoins", &GameAfterRvAd::ClickGetCoins);

  Bind("ClickRateUs", &GameRateUsPanel::ClickRateUs);
  Bind("ClickClose", &GameRateUsPanel::ClickClose);

  Bind("ConfirmCallback", &CommonMsgPanel::ConfirmCallback);

  Bind("Share", &DailyChallengeWinPanel::Share);
  Bind("Continue", &DailyChallengeWinPanel::Continue);
  Bind("ClickRetryBtn", &DailyChallengeFailPanel::ClickRetryBtn);
  Bind("ClickCloseBtn", &DailyChallengeFailPanel::ClickCloseBtn);

  Bind("AddTargetNumber", &GameDebugPanel::AddTargetNumber);
  Bind("SubTargetNumber", &GameDebugPanel::SubTargetNumber);
  Bind("AddTargetCount", &GameDebugPanel::AddTargetCount);
  Bind("SubTargetCount", &GameDebugPanel::SubTargetCount);
  Bind("AddUpRowCount", &GameDebugPanel::AddUpRowCount);
  Bind("SubUpRowCount", &GameDebugPanel::SubUpRowCount);
  Bind("AddTimeScale", &GameDebugPanel::AddTimeScale);
  Bind("SubTimeScale", &GameDebugPanel::SubTimeScale);
  Bind("ClickBtnNumberTarget", &GameDebugPanel::ClickBtnNumberTarget);
  Bind("ClickBtnTimeLimited", &GameDebugPanel::ClickBtnTimeLimited);
  Bind("ClickBtnSurvival", &GameDebugPanel::ClickBtnSurvival);
  Bind("ClickUpMoreRow", &GameDebugPanel::ClickUpMoreRow);
  Bind("Close", &GameDebugPanel::Close);
  Bind("ShowDebugPanel", &DebugPanelOpener::ShowDebugPanel);

  Bind("ClickNumber5", &StartPanel::ClickNumber5);
  Bind("ClickNumber10", &StartPanel::ClickNumber10);
  Bind("ClickNumber15", &StartPanel::ClickNumber15);
  Bind("StartGame", &StartPanel::StartGame);
  Bind("StartGameWithNewUserGuide", &StartPanel::StartGameWithNewUserGuide);
  Bind("OpenOrCloseEffect", &StartPanel::OpenOrCloseEffect);
  Bind("OpenOrCloseVibrate", &StartPanel::OpenOrCloseVibrate);
  Bind("SendEmail", &StartPanel::SendEmail);
  Bind("OnRate", &StartPanel::OnRate);
  Bind("OpenDailyChallenge", &StartPanel::OpenDailyChallenge);
}

}  // namespace rounds
