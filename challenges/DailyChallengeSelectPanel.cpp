/*
 * Fills the three challenge items for a chosen day and hides the panel on request. Init stores the
 * date, builds up to three targets of rising difficulty number, then hands each to the item in the
 * same slot with a callback that closes the panel. Item slots come from the layout or, where still
 * empty, from a search by object name.
 */
#include "challenges/DailyChallengeSelectPanel.h"

#include <string>

#include "challenges/DailyChallengeManager.h"
#include "challenges/GameTargetManager.h"
#include "challenges/ScreenSupport.h"
#include "engine/Layout.h"
#include "frame/GameContext.h"
#include "frame/LogManager.h"
#include "player/PlayerManager.h"

namespace challenges {

void DailyChallengeSelectPanel::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  // A missing key is no error: ResolveItems can still find the items by name. A list of the wrong
  // length is reported and sets no slot.
  auto it = f.find("SelectItems");
  if (it == f.end()) return;
  if (!it->is_array() || it->size() != SelectItems.size()) {
    ctx.Error("SelectItems: must name exactly three items");
    return;
  }
  // Each slot resolves on its own key so that the layout context's reference rules apply.
  for (size_t i = 0; i < SelectItems.size(); ++i) {
    nlohmann::json one = {{"item", (*it)[i]}};
    ctx.RefComponent(one, "item", SelectItems[i]);
  }
}

// Only empty slots are searched, so a layout reference wins over the names SelectItem0 to
// SelectItem2.
void DailyChallengeSelectPanel::ResolveItems() {
  for (size_t i = 0; i < SelectItems.size(); ++i) {
    if (SelectItems[i]) continue;
    std::string name = "SelectItem" + std::to_string(i);
    if (engine::GameObject* go = gameObject()->FindDeep(name))
      if (auto* item = go->GetComponent<SelectItem>()) SelectItems[i] = item->SelfRef<SelectItem>();
  }
}

void DailyChallengeSelectPanel::Awake() {
  frame::BasePanel::Awake();
  ResolveItems();
}

void DailyChallengeSelectPanel::Start() {
  player::PlayerManager* pm = frame::GameContext::Players();
  if (!pm || !pm->GetPlayerData()->isFirstShowGameTarget) return;
  pm->GetPlayerData()->isFirstShowGameTarget = false;
  frame::LogManager::LogCommonEvent("FirstShowGameTarget", "", 0);
}

// The date must be set first, because both following steps read mDate.
void DailyChallengeSelectPanel::Init(const Date& date) {
  mDate = date;
  Generate3GameTargets();
  UpdateSelectItems();
}

void DailyChallengeSelectPanel::Generate3GameTargets() {
  mTargets.clear();
  std::string key = DailyChallengeManager::GetDataKey(mDate);
  std::vector<GameTargetType> avoid;
  GameTargetManager* gen = GameTargetManager::Instance();
  // Each pass hands the generator the target types picked so far. A null result is skipped, so
  // mTargets can end up shorter than three.
  for (int diffculty = 0; diffculty < 3; ++diffculty) {
    GameTarget* t = gen->GenerateTarget(diffculty, mDate, avoid);
    if (!t) continue;
    t->dateKey = key;
    mTargets.push_back(t);
    avoid.push_back(t->targetType);
  }
}

void DailyChallengeSelectPanel::UpdateSelectItems() {
  ResolveItems();
  if (!DailyChallengeManager::Instance()->GetDailyChallengeStruct(mDate)) Generate3GameTargets();
  // The callback holds a Ref instead of this and tests it before use, as an item may fire it after
  // the panel is gone.
  auto self = SelfRef<DailyChallengeSelectPanel>();
  for (size_t i = 0; i < SelectItems.size() && i < mTargets.size(); ++i)
    if (SelectItem* item = SelectItems[i].get())
      item->Init(mTargets[i], static_cast<int>(i), [self] {
        if (DailyChallengeSelectPanel* p = self.get()) p->ClosePanel();
      });
}

void DailyChallengeSelectPanel::ClosePanel() {
  screen::PlayButtonSound();
  gameObject()->SetActive(false);
}

}  // namespace challenges
