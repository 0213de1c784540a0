/*
 * Writes the classic round's figures from the player record into the text objects of the title
 * bar. A full refresh sets both scores, the count and its picture, while the two narrower updates
 * rewrite one text each. All three go through Manager(), which renews the scene references first,
 * so they can run before Awake has.
 */
#include "rounds/NormalGameTitlePanel.h"

#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

// LoadFields and ResolveRefs both walk this table, so a row added here reaches both ways of
// filling a reference.
const frame::SceneRef<NormalGameTitlePanel> NormalGameTitlePanel::kSceneRefs[] = {
    {"txt_MaxScoreNumber", &NormalGameTitlePanel::txt_MaxScoreNumber},
    {"txt_CurScoreNumber", &NormalGameTitlePanel::txt_CurScoreNumber},
    {"txt_TwentyNumber", &NormalGameTitlePanel::txt_TwentyNumber},
    {"img_Twenty", &NormalGameTitlePanel::img_Twenty},
};

void NormalGameTitlePanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void NormalGameTitlePanel::ResolveRefs() {
  engine::GameObject* self = gameObject();
  frame::ResolveSceneRefs(kSceneRefs, *this, self);
}

void NormalGameTitlePanel::Awake() {
  ResolveRefs();
  playerManager = frame::GameContext::Players();
}

player::PlayerManager* NormalGameTitlePanel::Manager() {
  // The board may fill a bar that has not been shown yet.
  ResolveRefs();
  // Until Awake has run the stored pointer is null and the context is asked instead. That answer
  // can be null too, which is why callers test it.
  return playerManager ? playerManager : frame::GameContext::Players();
}

void NormalGameTitlePanel::UpdateTitleData() {
  player::PlayerManager* pm = Manager();
  if (!pm) return;
  const player::PlayerData& pd = *pm->GetPlayerData();
  frame::ui::SetText(txt_MaxScoreNumber, std::to_string(pd.maxScore));
  frame::ui::SetText(txt_CurScoreNumber, std::to_string(pd.curScore));
  // A count of 3 is shown as "x 3".
  frame::ui::SetText(txt_TwentyNumber, "x " + std::to_string(pd.curTwentyCount));
  frame::ui::SetSprite(img_Twenty, "NormalNumber/Number20");
}

void NormalGameTitlePanel::UpdateScoreNumber() {
  if (player::PlayerManager* pm = Manager())
    frame::ui::SetText(txt_CurScoreNumber, std::to_string(pm->GetPlayerData()->curScore));
}

void NormalGameTitlePanel::UpdateTwentyNumber() {
  if (player::PlayerManager* pm = Manager())
    frame::ui::SetText(txt_TwentyNumber, "x " + std::to_string(pm->GetPlayerData()->curTwentyCount));
}

}  // namespace rounds
