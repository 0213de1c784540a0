/*
 * Fills the bar of a challenge round from the target and the count held in the player record.
 * UpdateTitleData sets the whole bar and picks the plain or the timed layout;
 * UpdateCurTargetNumber and UpdateCurTimeLeft then refresh one text each. Calls may come before
 * Awake, so each update looks up its scene references first.
 */
#include "rounds/DailyChallengeTitlePanel.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "challenges/ChallengeKinds.h"
#include "challenges/GameTarget.h"
#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "rounds/PanelServices.h"
#include "rounds/PanelSupport.h"

namespace rounds {

const frame::SceneRef<DailyChallengeTitlePanel> DailyChallengeTitlePanel::kSceneRefs[] = {
    {"img_TargetNumber", &DailyChallengeTitlePanel::img_TargetNumber},
    {"img_CurTargetNumber", &DailyChallengeTitlePanel::img_CurTargetNumber},
    {"txt_TargetNumber", &DailyChallengeTitlePanel::txt_TargetNumber},
    {"txt_CurTargetNumber", &DailyChallengeTitlePanel::txt_CurTargetNumber},
    {"txt_ClockTime", &DailyChallengeTitlePanel::txt_ClockTime},
    {"txt_TimeCountDown", &DailyChallengeTitlePanel::txt_TimeCountDown},
    {"pnl_Target", &DailyChallengeTitlePanel::pnl_Target},
    {"pnl_TargetTime", &DailyChallengeTitlePanel::pnl_TargetTime},
};

void DailyChallengeTitlePanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void DailyChallengeTitlePanel::ResolveRefs() {
  engine::GameObject* self = gameObject();
  frame::ResolveSceneRefs(kSceneRefs, *this, self);
}

void DailyChallengeTitlePanel::Awake() {
  ResolveRefs();
  playerManager = frame::GameContext::Players();
}

player::PlayerManager* DailyChallengeTitlePanel::Manager() {
  // The board fills the bar while it is still hidden, before its first Awake.
  ResolveRefs();
  // Awake may not have cached the manager yet, so it is fetched here without being stored.
  return playerManager ? playerManager : frame::GameContext::Players();
}

// A NaN fails the comparison too and gives "0.00". The buffer holds even the largest float: 39
// digits, the point and two decimals.
std::string DailyChallengeTitlePanel::FormatTimeLeft(float leftTime) {
  char buf[48];
  // The clock may pass zero within its last frame; the bar never shows a negative time.
  std::snprintf(buf, sizeof buf, "%.2f", leftTime > 0 ? static_cast<double>(leftTime) : 0.0);
  return buf;
}

std::string DailyChallengeTitlePanel::FormatPlain(float value) {
  // Handled first because NaN equals nothing, itself included, so the read-back test below could
  // not match it.
  if (!std::isfinite(value)) return value != value ? "NaN" : value > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  // Adds decimals until the text reads back as the same float: 90.5 first gives "90", which fails,
  // then "90.5", which ends the loop. If nothing matches, the nine-decimal text stands.
  for (int decimals = 0; decimals <= 9; ++decimals) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, static_cast<double>(value));
    if (std::strtof(buf, nullptr) == value) break;
  }
  return buf;
}

void DailyChallengeTitlePanel::UpdateTitleData() {
  player::PlayerManager* pm = Manager();
  if (!pm) return;
  const player::PlayerData& pd = *pm->GetPlayerData();
  const challenges::GameTarget& t = pd.curGameTarget;
  frame::ui::SetSprite(img_TargetNumber, panel::NumberSprite(t.targetNumber));
  frame::ui::SetSprite(img_CurTargetNumber, panel::NumberSprite(t.targetNumber));
  frame::ui::SetText(txt_TargetNumber, "x " + std::to_string(t.targetCount));
  frame::ui::SetText(txt_CurTargetNumber, "x " + std::to_string(pd.curTwentyCount));
  const bool timed = challenges::IsTimedKind(t.targetType);
  frame::ui::Show(pnl_Target, !timed);
  frame::ui::Show(pnl_TargetTime, timed);
  if (timed) {
    // Whole minutes, cut off rather than rounded: 180 gives 3, 90 gives 1. The countdown starts as
    // plain "180" and changes to two decimals with the first UpdateCurTimeLeft.
    frame::ui::SetText(txt_ClockTime, std::to_string(static_cast<int>(t.targetTime / 60.0f)));
    frame::ui::SetText(txt_TimeCountDown, FormatPlain(t.targetTime));
  }
}

void DailyChallengeTitlePanel::UpdateCurTargetNumber() {
  if (player::PlayerManager* pm = Manager())
    frame::ui::SetText(txt_CurTargetNumber, "x " + std::to_string(pm->GetPlayerData()->curTwentyCount));
}

void DailyChallengeTitlePanel::UpdateCurTimeLeft(float leftTime) {
  ResolveRefs();
  frame::ui::SetText(txt_TimeCountDown, FormatTimeLeft(leftTime));
}

}  // namespace rounds
