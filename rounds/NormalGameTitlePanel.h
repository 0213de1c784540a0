#pragma once
#include "board/RoundPanels.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Ref.h"
#include "frame/SceneRefs.h"

namespace player {
class PlayerManager;
}

namespace rounds {

// The title bar of a classic round: best score (as at the round's start), score, count of 20s.
class NormalGameTitlePanel : public engine::Component, public board::INormalGameTitlePanel {
  QB_COMPONENT(NormalGameTitlePanel)
 public:
  using GameObjectRef = engine::Ref<engine::GameObject>;

  GameObjectRef txt_MaxScoreNumber, txt_CurScoreNumber, txt_TwentyNumber;
  GameObjectRef img_Twenty;
  player::PlayerManager* playerManager = nullptr;  // the root's, taken when the bar is created

  void UpdateTitleData() override;
  void UpdateScoreNumber() override;
  void UpdateTwentyNumber() override;

  void Awake() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<NormalGameTitlePanel> kSceneRefs[];

 private:
  player::PlayerManager* Manager();
  void ResolveRefs();
};

}  // namespace rounds
