#include "frame/GameManager.h"

#include <nlohmann/json.hpp>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/EventManager.h"
#include "frame/FactoryManager.h"
#include "frame/FrameHooks.h"
#include "frame/GameEvents.h"
#include "frame/NexmoorEvents.h"
#include "frame/UIFacade.h"
#include "frame/UIManager.h"
#include "frame/UIManger.h"

namespace frame {

GameManager::GameManager() = default;
GameManager::~GameManager() {
  // The store may outlive the root (the app owns it); its listener must not.
  if (engine::Engine::HasCurrent())
    if (engine::SaveStore* store = engine::Engine::Current().Store()) store->SetFailureListener(nullptr);
}

void GameManager::LoadFields(const nlohmann::json& f, engine::LayoutContext&) {
  auto str = [&](const char* key, std::string& out) {
    if (auto it = f.find(key); it != f.end()) {
      if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" must be a string");
      out = it->get<std::string>();
    }
  };
  if (auto it = f.find("initPlayerManager"); it != f.end()) {
    if (!it->is_boolean()) throw std::runtime_error("\"initPlayerManager\" must be true or false");
    initPlayerManager = it->get<bool>();
  }
  str("rewardedAdUnitId", rewardedAdUnitId);
  str("crashReporterAppId", crashReporterAppId);
}

void GameManager::OpenSaveStore() {
  engine::Engine& eng = engine::Engine::Current();
  if (eng.Store()) return;
  // The app opens the store before scene 0; a root started without one keeps its own.
  std::string path = eng.DataDir().empty() ? ":memory:" : eng.DataDir() + "/save.db";
  std::string err;
  mOwnStore = engine::SaveStore::OpenSettingAside(path, &err, nullptr);
  if (!mOwnStore) {
    engine::Log::Error("GameManager: no save store (" + err + "); the record lives in memory only");
    return;
  }
  if (path == ":memory:") engine::Log::Warning("GameManager: no data directory; saves last only this run");
  eng.SetSaveStore(mOwnStore.get());
}

void GameManager::WatchSaveStore() {
  engine::SaveStore* store = engine::Engine::Current().Store();
  if (!store) return;
  UIManager* ui = UIManager::Instance();
  if (!store->SetAsidePath().empty())
    ui->ShowWhenPossible("Earlier progress could not be read. The old save file is kept as " +
                             store->SetAsidePath() + " and a new game begins.",
                         kNoticeTitle);
  // Every save point still tries; the player hears of it once per run of failures.
  store->SetFailureListener(
      [](const std::string&) { UIManager::Instance()->ShowWhenPossible(kCannotSaveText, kNoticeTitle); });
}

void GameManager::Update(float) {
  UIManager* ui = UIManager::Instance();
  if (!ui->HasPending()) return;
  UIFacade* facade = uiManager ? uiManager->mUIFacade.get() : nullptr;
  // A screen that shows messages is open and no transition covers it.
  const bool ready = facade && !facade->isSceneChanging &&
                     EventManager::Register<NexmoorEvents::CommonMessagePanel>().ObserverCount() > 0;
  ui->ShowPending(ready);
}

void GameManager::Awake() {
  engine::Engine& eng = engine::Engine::Current();
  mStartupSteps.clear();
  UIManager::Instance()->ClearPending();  // messages belong to the run that raised them

  // 1
  gameObject()->MarkDontDestroyOnLoad();
  sInstance = SelfRef<GameManager>();
  Step("KeepRoot");
  // 2
  eng.multiTouchEnabled = false;
  Step("SingleTouch");
  // 3
  eng.time.targetFrameRate = 60;
  Step("FrameRate");
  // 4
  eng.tweens.SetCapacity(500, 50);
  Step("Tweens");
  // 5
  OpenSaveStore();
  WatchSaveStore();
  Step("SaveStore");
  // 6 onwards: the services, the record, the UI and the first scene state.
  if (Hooks().startUp) Hooks().startUp(*this);
}

void GameManager::Start() {
  // The platform reports focus changes only; an app that has heard nothing yet is in front.
  if (!mFocusReported) isFocus = true;
}

void GameManager::OnDestroy() {
  engine::Engine& eng = engine::Engine::Current();
  if (mOwnStore && eng.Store() == mOwnStore.get()) eng.SetSaveStore(nullptr);
}

void GameManager::InitEvents() {
  EventManager::Register<GameEvents::LoadingDisplay>()
      .Subscribe([this](const GameEvents::LoadingDisplay& e) {
        UIFacade* facade = uiManager ? uiManager->mUIFacade.get() : nullptr;
        if (!facade) return;
        if (e.IsShow) {
          facade->ShowLoadingMask();
          HideLoadingMask();
        } else {
          facade->HideLoadingMask();
        }
      })
      .AddTo(gameObject());
}

void GameManager::HideLoadingMask() {
  // A later hide does not cancel this one, and every show starts its own.
  int step = 0;
  engine::Engine::Current().scheduler.StartRoutine(
      [this, step]() mutable -> engine::Wait {
        if (step++ == 0) return engine::Wait::Seconds(kLoadingMaskTimeout);
        if (uiManager && uiManager->mUIFacade) uiManager->mUIFacade->HideLoadingMask();
        return engine::Wait::Done();
      },
      gameObject());
}

void GameManager::GameShare() {
  if (isProcessing) return;
  ShareScreenshot();
}

void GameManager::ShareScreenshot() {
  int step = 0;
  engine::Engine::Current().scheduler.StartRoutine(
      [this, step]() mutable -> engine::Wait {
        switch (step++) {
          case 0:
            isProcessing = true;
            return engine::Wait::EndOfFrame();
          case 1:
            return engine::Wait::Seconds(kShareDelay);
          case 2:
            // Text only; no screenshot is attached.
            if (Hooks().shareText) Hooks().shareText(*this);
            return engine::Wait::Seconds(kShareReturnDelay);
          case 3:
            return engine::Wait::Until([this] { return isFocus; });
          default:
            isProcessing = false;
            return engine::Wait::Done();
        }
      },
      gameObject());
}

void GameManager::OnApplicationPause(bool paused) {
  if (Hooks().applicationPause) Hooks().applicationPause(*this, paused);
}

void GameManager::OnApplicationFocus(bool focus) {
  mFocusReported = true;
  isFocus = focus;
}

void GameManager::OnApplicationQuit() {
  if (Hooks().applicationQuit) Hooks().applicationQuit(*this);
}

}  // namespace frame
