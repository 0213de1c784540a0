#pragma once
#include "challenges/GameTargetBuilder.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/SceneRefs.h"

namespace player {
class PlayerManager;
}

namespace rounds {

// Development panel: starts a challenge round of any kind with hand-set numbers, without the
// calendar. No flow of the game opens it; DebugPanelOpener does, in development runs.
class GameDebugPanel : public engine::Component {
  QB_COMPONENT(GameDebugPanel)
 public:
  using GameObjectRef = engine::Ref<engine::GameObject>;

  GameObjectRef txt_TargetNumber, txt_TargetCount, txt_UpRowCount, txt_TimeScale;
  int targetNumber = 22;
  int targetCount = 1;
  int upRowCount = 1;
  float timeScale = 1;
  player::PlayerManager* playerManager = nullptr;
  challenges::GameTargetBuilder targetBuilder;

  void initData();
  void initUI();
  // No bounds: a value below zero is passed on as it is.
  void AddTargetNumber();
  void SubTargetNumber();
  void AddTargetCount();
  void SubTargetCount();
  void AddUpRowCount();
  void SubUpRowCount();
  void AddTimeScale();
  void SubTimeScale();
  void ClickBtnNumberTarget();
  void ClickBtnTimeLimited();
  void ClickBtnSurvival();
  void ClickUpMoreRow();
  void Close();

  void Awake() override;
  void OnEnable() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<GameDebugPanel> kSceneRefs[];

 private:
  void StartChallenge(const challenges::GameTarget& target);
};

}  // namespace rounds
