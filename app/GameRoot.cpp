/*
 * Connects the frame layer to the game's services by filling the function table that
 * frame::Hooks() returns. StartUp builds the managers in a fixed order on the root object, and
 * later steps use what earlier ones stored there: the player record comes before the UI manager,
 * and the UI manager before the first scene state. After each stage it calls root.Step with the
 * stage's name. The remaining hooks are thin forwards that look up their service when they are
 * called, while the pause, quit and share hooks first check that StartUp has already made the
 * object they need.
 */
#include "app/GameRoot.h"

#include <memory>
#include <vector>

#include "app/InitEntry.h"
#include "challenges/DailyChallengeManager.h"
#include "challenges/GameTargetManager.h"
#include "engine/Audio.h"
#include "engine/GameObject.h"
#include "frame/FactoryManager.h"
#include "frame/FrameHooks.h"
#include "frame/GameManager.h"
#include "frame/MergeGameSceneState.h"
#include "frame/StartSceneState.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "player/PlayerManager.h"
#include "rounds/GameServices.h"
#include "services/AdsManager.h"
#include "services/AnalyticsService.h"
#include "services/AudioManager.h"
#include "services/BasePlatform.h"
#include "services/CrashReporter.h"
#include "services/NativeManager.h"
#include "services/PlayGamesManager.h"
#include "services/Settings.h"
#include "services/TenjinManager.h"

namespace quorbit {

namespace {

// The root's start-up after the frame's own first steps (root, touch, frame rate, tweens, store).
void StartUp(frame::GameManager& root) {
  // 6
  InitEntry::InitManagers();
  root.Step("InitManagers");
  // 7: idle pool instances park under the root and so survive scene loads.
  if (frame::FactoryManager* f = frame::FactoryManager::Instance()) f->SetItemCollectTrans(root.gameObject());
  root.Step("SetItemCollectTrans");
  // 8
  std::vector<engine::AudioSource*> sources;
  // Only components on the root object itself are looked at, not those of its children. The cast
  // gives null for other types, so the list holds just the audio sources, in component order.
  for (auto& c : root.gameObject()->components())
    if (auto* s = dynamic_cast<engine::AudioSource*>(c.get())) sources.push_back(s);
  // Needs the audio manager to have been started by InitManagers above.
  InitEntry::InitAudioManager(sources);
  root.Step("InitAudioManager");
  // 9
  const services::Settings& settings = services::Settings::Current();
  // An id already set on the root wins; the settings only fill an empty one. Both ids must be
  // settled here, because the ads call just below and the crash reporter in step 12 read them from
  // the root.
  if (root.rewardedAdUnitId.empty()) root.rewardedAdUnitId = settings.rewardedAdUnitId;
  if (root.crashReporterAppId.empty()) root.crashReporterAppId = settings.crashReporterAppId;
  InitEntry::InitAdsManager(root.rewardedAdUnitId);
  root.Step("InitAdsManager");
  // 10
  root.InitEvents();
  root.Step("InitEvents");
  // 11
  challenges::DailyChallengeManager::Instance()->Init();
  root.Step("DailyChallengeManager");
  // 12
  services::CrashReporter::Init(root.crashReporterAppId);
  services::CrashReporter::EnableUncaughtExceptionHandler();
  root.Step("CrashReporter");
  // 13: before the UI, whose facade copies it.
  root.playerManager = std::make_shared<player::PlayerManager>();
  root.playerManager->Init();
  root.Step("PlayerManager");
  // 14: makes the facade, the masks and the Loading state.
  root.uiManager = std::make_unique<frame::UIManger>();
  root.Step("UIManger");
  // 15
  root.nativeManager = std::make_shared<services::NativeManager>();
  root.Step("NativeManager");
  // 16: the first state is entered without a fade; its panels read uiManager when made.
  frame::UIFacade* facade = root.uiManager->mUIFacade.get();
  // 1 selects the start scene and 2 the game scene. Any other value leaves the Loading state that
  // the UI manager made in step 14, so EnterScene below runs on that one.
  const int scene = frame::GameManager::StartSceneOverride();
  if (scene == 1)
    facade->currentSceneState = std::make_shared<frame::StartSceneState>(facade);
  else if (scene == 2)
    facade->currentSceneState = std::make_shared<frame::MergeGameSceneState>(facade);
  facade->currentSceneState->EnterScene();
  root.Step("EnterScene");
  // 17
  challenges::GameTargetManager::Instance()->Init();
  root.Step("GameTargetManager");
  // 18
  if (auto* pg = services::PlayGamesManager::Instance()) pg->SignIn();
  root.Step("SignIn");
}

// Runs in both directions: true when the application goes to the background, false when it
// returns. The reminders are added on the way out and removed on the way back, so they are pending
// only while the player is away. Either manager may still be null if this arrives before StartUp
// has reached the step that makes it.
void ApplicationPause(frame::GameManager& root, bool paused) {
  if (paused) {
    // The record first: the reminders must not delay what has to reach storage.
    if (root.playerManager) root.playerManager->SaveData();
    if (root.nativeManager) root.nativeManager->AddNotifications();
  } else {
    services::AdsManager::Instance()->ResetShowAdPausedGame();
    if (root.nativeManager) root.nativeManager->RemoveNotifications();
  }
}

}  // namespace

// Each assignment replaces the hook's previous function, so a second call leaves the same table.
// Nothing is started by filling it; StartUp runs only when the frame calls the hook.
void InstallGameRoot() {
  rounds::InstallGameServices();
  frame::FrameHooks& h = frame::Hooks();
  h.startUp = StartUp;
  h.applicationPause = ApplicationPause;
  // Saves the record but adds no reminders, unlike a pause. With no player manager yet there is
  // nothing to save.
  h.applicationQuit = [](frame::GameManager& root) {
    if (root.playerManager) root.playerManager->SaveData();
  };
  h.shareText = [](frame::GameManager& root) {
    if (root.nativeManager) root.nativeManager->ShareText(services::NativeManager::ShareMessage());
  };
  // True for a player who left in the middle of a round or who is new. A missing manager or
  // missing data counts as false.
  h.needsGameScene = [](const player::PlayerManager* pm) {
    const player::PlayerData* d = pm ? pm->GetPlayerData() : nullptr;
    return d && (d->isInGaming || d->isNewUser);
  };

  // The instance is fetched inside the lambda rather than captured, so installing the hooks does
  // not create the audio manager ahead of its place in InitManagers. The hooks below follow the
  // same pattern.
  h.playEffect = [](const engine::AudioClip* clip) {
    services::AudioManager::Instance()->PlayEffectMusic(clip);
  };
  h.toggleBgMusic = [] { services::AudioManager::Instance()->CloseOrOpenBGMusic(); };
  h.toggleEffectMusic = [] { services::AudioManager::Instance()->CloseOrOpenEffectMusic(); };
  h.toggleVibrate = [] { services::AudioManager::Instance()->OpenOrCloseVibrate(); };
  h.effectOn = [] { return services::AudioManager::Instance()->IsEffectOpen(); };
  h.vibrateOn = [] { return services::AudioManager::Instance()->IsVibrateOpen(); };

  h.bottomNaviHeight = [] { return services::BasePlatform::Instance()->GetBottomNaviHeight(); };
  h.notchScreen = [] { return services::BasePlatform::Instance()->IsNotchScreen(); };

  // The answer may come after this hook has returned, so the callback is moved into the inner
  // lambda, which owns it until then. Only Available is reported as true; the status name goes
  // along in either case.
  h.checkAnalytics = [](std::function<void(bool, const std::string&)> done) {
    services::AnalyticsService::Current().CheckAndFixDependenciesAsync(
        [done = std::move(done)](services::DependencyStatus status) {
          done(status == services::DependencyStatus::Available, services::DependencyStatusName(status));
        });
  };
  h.initializeAnalytics = [] { services::AnalyticsService::Current().InitializeApp(); };
  h.logAnalytics = [](const std::string& name) { services::AnalyticsService::Current().LogEvent(name); };
  h.logAnalyticsWithParam = [](const std::string& name, const std::string& key, int value) {
    services::AnalyticsService::Current().LogEvent(name, key, value);
  };
  h.sendAttribution = [](const std::string& name, const std::string& key, int value) {
    services::TenjinManager* tenjin = services::TenjinManager::Instance();
    if (!tenjin) return;  // the application is quitting
    // The key only chooses the form of the event and is not passed on. ("level", "", 5) sends
    // "level" without the 5, while ("level", "n", 5) sends "level" with 5.
    if (key.empty())
      tenjin->SendTenjinEvent(name);
    else
      tenjin->SendTenjinEventWithValue(name, value);
  };
}

}  // namespace quorbit
