#include "rounds/NormalGameTitlePanel.h"

#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

void NormalGameTitlePanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  ctx.RefObject(fields, "txt_MaxScoreNumber", txt_MaxScoreNumber);
  ctx.RefObject(fields, "txt_CurScoreNumber", txt_CurScoreNumber);
  ctx.RefObject(fields, "txt_TwentyNumber", txt_TwentyNumber);
  ctx.RefObject(fields, "img_Twenty", img_Twenty);
}

void NormalGameTitlePanel::ResolveRefs() {
  engine::GameObject* self = gameObject();
  panel::Resolve(self, "txt_MaxScoreNumber", txt_MaxScoreNumber);
  panel::Resolve(self, "txt_CurScoreNumber", txt_CurScoreNumber);
  panel::Resolve(self, "txt_TwentyNumber", txt_TwentyNumber);
  panel::Resolve(self, "img_Twenty", img_Twenty);
}

void NormalGameTitlePanel::Awake() {
  ResolveRefs();
  playerManager = PanelServices::Get().RootPlayerManager();
}

player::PlayerManager* NormalGameTitlePanel::Manager() {
  // The board may fill a bar that has not been shown yet.
  ResolveRefs();
  return playerManager ? playerManager : CurrentPlayerManager();
}

void NormalGameTitlePanel::UpdateTitleData() {
  player::PlayerManager* pm = Manager();
  if (!pm) return;
  const player::PlayerData& pd = *pm->GetPlayerData();
  panel::SetText(txt_MaxScoreNumber, std::to_string(pd.maxScore));
  panel::SetText(txt_CurScoreNumber, std::to_string(pd.curScore));
  panel::SetText(txt_TwentyNumber, "x " + std::to_string(pd.curTwentyCount));
  panel::SetSprite(img_Twenty, "NormalNumber/Number20");
}

void NormalGameTitlePanel::UpdateScoreNumber() {
  if (player::PlayerManager* pm = Manager())
    panel::SetText(txt_CurScoreNumber, std::to_string(pm->GetPlayerData()->curScore));
}

void NormalGameTitlePanel::UpdateTwentyNumber() {
  if (player::PlayerManager* pm = Manager())
    panel::SetText(txt_TwentyNumber, "x " + std::to_string(pm->GetPlayerData()->curTwentyCount));
}

}  // namespace rounds
