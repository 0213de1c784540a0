#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameRoot.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/BasePanel.h"
#include "frame/FrameRegistry.h"
#include "frame/GameManager.h"
#include "frame/LogManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"
#include "player/PlayerManager.h"
#include "rounds/RoundsRegistry.h"
#include "services/ServiceRuns.h"
#include "tests/common/TestAssets.h"

namespace frametest {

// A panel that writes down what the facade did to it, for the dictionary tests.
class ProbePanel : public frame::BasePanel {
  QB_COMPONENT(ProbePanel)
 public:
  // "<object>:<active>" per InitPanel, over every probe, in call order.
  static std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
  }
  int awakes = 0;
  void Awake() override {
    BasePanel::Awake();
    ++awakes;
  }
  void InitPanel() override {
    Calls().push_back(gameObject()->name + ":" + (gameObject()->activeSelf() ? "on" : "off"));
  }
};

// Scene 0 and the pieces the frame asks the pools for, in their smallest form: the facade and the
// states can be tested without the game's content.
inline void WriteProbeAssets(const TempAssets& a) {
  a.Write("Scenes/0.json", R"({"objects":[
    {"name":"Canvas","size":[1080,1920],"components":[{"type":"CanvasDontDestoryOnLoad"},{"type":"CanvasViewportAdjuster"}]},
    {"name":"GameManager","components":[{"type":"AudioSource","loop":true},{"type":"AudioSource"},{"type":"GameManager"}]}]})");
  a.Write("Scenes/1.json", R"({"objects":[{"name":"StartScene","size":[1080,1920]}]})");
  a.Write("Scenes/2.json", R"({"objects":[{"name":"GameScene","size":[1080,1920]}]})");
  a.Write("Resources/Prefab/UI/Img_Mask.json",
          R"({"name":"Img_Mask","size":[1080,1920],"components":[{"type":"Image","color":"#00000000"}]})");
  a.Write(
      "Resources/Prefab/UI/Img_MaskLoading.json",
      R"({"name":"Img_MaskLoading","size":[1080,1920],"hit":true,"components":[{"type":"Image","color":"#00000080"}]})");
  a.Write("Resources/Prefab/UIPanel/LoadingPanel.json",
          R"({"name":"LoadingPanel","components":[{"type":"LoadingPanel"}]})");
  for (const char* p : {"StartPanel", "DailyChallenge", "DailyChallengeGuidePanel"})
    a.Write(std::string("Resources/Prefab/UIPanel/") + p + ".json",
            std::string(R"({"name":")") + p + R"(","components":[{"type":"ProbePanel"}]})");
  a.Write("Resources/Prefab/UIPanel/PlainPanel.json", R"({"name":"PlainPanel"})");
  a.Write("Resources/AudioClip/buttonPress.wav", "RIFF");
}

// One run of the game in-process: a fresh engine, an in-memory store holding the given record,
// scene 0 loaded (which runs the root's start-up).
class GameWorld {
 public:
  engine::NullAudioBackend audio;
  std::unique_ptr<engine::SaveStore> store;
  std::unique_ptr<engine::Engine> eng;

  GameWorld() {
    quorbit::InstallGameRoot();
    frame::RegisterFrameComponents();
    rounds::RegisterRoundsComponents();
    engine::ComponentRegistry::Register<ProbePanel>();
    ProbePanel::Calls().clear();
    engine::Log::SetStderr(false);
    engine::Log::ClearCapture();
  }
  ~GameWorld() {
    eng.reset();
    frame::GameManager::SetStartSceneOverride(0);
    engine::Log::SetStderr(true);
  }

  // Builds the engine; call Boot() after adjusting it.
  void Create(const std::string& assetsDir, const nlohmann::json& record) {
    services::ResetServicesForNewRun();
    frame::LogManager::Reset();
    eng = std::make_unique<engine::Engine>();
    eng->resources.SetRoot(assetsDir);
    eng->SetAudio(&audio);
    std::string err;
    store = engine::SaveStore::Open(":memory:", &err);
    ASSERT_TRUE(store) << err;
    if (!record.is_null()) {
      ASSERT_TRUE(store->SaveJson(player::PlayerManager::SaveKey(), record));
    }
    eng->SetSaveStore(store.get());
  }
  void Boot(int startScene = 0) {
    frame::GameManager::SetStartSceneOverride(startScene);
    ASSERT_TRUE(eng->LoadSceneNow(0));
  }
  void Start(const std::string& assetsDir, const nlohmann::json& record, int startScene = 0) {
    Create(assetsDir, record);
    Boot(startScene);
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng->Tick(1.0f / 60.0f);
  }
  void Run(double seconds) { Frames(static_cast<int>(std::lround(seconds * 60.0))); }

  frame::GameManager* Root() const { return frame::GameManager::Instance(); }
  frame::UIFacade* Facade() const { return Root()->uiManager->mUIFacade.get(); }
  frame::UIManger* Ui() const { return Root()->uiManager.get(); }
  player::PlayerData* Record() const { return Root()->playerManager->GetPlayerData(); }
  std::string StateName() const {
    auto& s = Facade()->currentSceneState;
    return s ? s->Name() : "";
  }
  engine::GameObject* Canvas() const { return Facade()->canvasTransform.get(); }
  float MaskAlpha() const { return Facade()->maskImage->color.a; }
  engine::GameObject* Panel(const std::string& name) const { return Ui()->PanelObject(name); }
};

// Names of the record fields that send the loading screen to the board.
inline nlohmann::json Record(bool isInGaming, bool isNewUser) {
  return {{"isInGaming", isInGaming}, {"isNewUser", isNewUser}};
}

}  // namespace frametest
