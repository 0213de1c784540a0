/*
 * Shows one offered challenge and starts it when asked. Init binds the item to a borrowed
 * challenge record and refreshes the button texts, the icon and the time limit from it.
 * StartChallenge copies that record into the player data, then either changes to the game scene or
 * restarts the round already on screen, and finally logs the start and calls the callback.
 */
#include "challenges/SelectItem.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "challenges/ChallengeKinds.h"
#include "challenges/DailyChallengeManager.h"
#include "engine/Layout.h"
#include "frame/GameContext.h"
#include "frame/LogManager.h"
#include "frame/MergeGameSceneState.h"
#include "frame/StringManager.h"
#include "frame/UIFacade.h"
#include "player/PlayerManager.h"

namespace challenges {

const std::function<void()>& SelectItem::NoAction() {
  static const std::function<void()> none = [] {};
  return none;
}

const frame::SceneRef<SelectItem> SelectItem::kSceneRefs[] = {
    {"TextDCDesc", &SelectItem::TextDCDesc},       {"ImageDCIcon", &SelectItem::ImageDCIcon},
    {"TextTimeLimit", &SelectItem::TextTimeLimit}, {"ButtonText1", &SelectItem::ButtonText1},
    {"ButtonText2", &SelectItem::ButtonText2},
};

void SelectItem::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, f, ctx);
}

void SelectItem::ResolveRefs() {
  frame::ResolveSceneRefs(kSceneRefs, *this, gameObject());
}

void SelectItem::Awake() {
  ResolveRefs();
}

void SelectItem::Init(GameTarget* target, int index, std::function<void()> callback) {
  // Resolved here as well as in Awake, so the item can be filled before Awake has run.
  ResolveRefs();
  mGameTarget = target;
  itemIndex = index;
  mCallback = std::move(callback);
  UpdateStartBtn();
  // Hidden first because UpdateIcon only ever shows it, for timed kinds; a reused item would
  // otherwise keep the limit of its previous challenge.
  frame::ui::Show(TextTimeLimit, false);
  UpdateIcon();
}

// The record's dateKey selects the day and its index the entry within it, so dateKey must be
// stamped before Init. A day without a record counts as not won.
bool SelectItem::IsWon() const {
  if (!mGameTarget) return false;
  DailyChallengeStruct* day =
      DailyChallengeManager::Instance()->GetDailyChallengeStruct(mGameTarget->dateKey);
  return day && day->IsCompleted(mGameTarget->index);
}

void SelectItem::UpdateStartBtn() {
  bool won = IsWon();
  for (auto* t : {&ButtonText1, &ButtonText2}) {
    frame::ui::SetText(*t, won ? "RESTART" : "START");
    frame::ui::SetFontSize(*t, won ? 45 : 50);
  }
}

std::string SelectItem::MinutesText(float seconds) {
  float minutes = seconds / 60.0f;
  // Shortest text that reads back as the same float: try more digits until it does.
  char buf[32];
  // For 90 s the value is 1.5: one digit prints "2", which reads back differently, and two digits
  // print "1.5", which matches. Nine significant digits are enough for any finite float, so the
  // loop needs no fallback.
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(minutes));
    if (std::strtof(buf, nullptr) == minutes) break;
  }
  return buf;
}

void SelectItem::UpdateIcon() {
  // Undoes the 0.85 scale that a number icon may have left on this object.
  if (engine::GameObject* icon = ImageDCIcon.get()) icon->localScale = {1, 1, 1};
  if (!mGameTarget) return;
  const GameTarget& t = *mGameTarget;
  frame::ui::SetText(TextDCDesc,
                     "gain " + std::to_string(t.targetNumber) + "x" + std::to_string(t.targetCount));
  const ChallengeKind* kind = FindKind(t.targetType);
  if (!kind) {
    if (engine::Image* img = frame::ui::ImageOf(ImageDCIcon)) img->SetSprite("");
    return;
  }
  // Replaces the "gain" text written above for kinds that keep their goal secret.
  if (kind->hidesGoal) frame::ui::SetText(TextDCDesc, "? ? ?");
  // A kind without its own icon shows the picture of its target number, slightly reduced.
  if (kind->icon) {
    frame::ui::SetSprite(ImageDCIcon, kind->icon);
  } else {
    frame::ui::SetSprite(ImageDCIcon, "NormalNumber/Number" + std::to_string(t.targetNumber));
    if (engine::GameObject* icon = ImageDCIcon.get()) icon->localScale = {0.85f, 0.85f, 1};
  }
  if (kind->timed) UpdateTimeLimit();
}

void SelectItem::UpdateTimeLimit() {
  if (!mGameTarget) return;
  frame::ui::Show(TextTimeLimit, true);
  frame::ui::SetText(TextTimeLimit, MinutesText(mGameTarget->targetTime));
}

void SelectItem::StartChallenge() {
  screen::PlayButtonSound();
  if (!mGameTarget) return;
  player::PlayerManager* pm = frame::GameContext::Players();
  if (!frame::GameContext::RoundRunning()) {
    if (pm) {
      // The chosen record is copied before the scene change is requested, so the player data
      // already holds it when the new scene comes up.
      pm->GetPlayerData()->curGameTarget = *mGameTarget;
      pm->SetDailyChallengeStatus();
    }
    if (frame::UIFacade* f = frame::GameContext::Facade()) f->ChangeSceneState<frame::MergeGameSceneState>();
  } else {
    if (frame::UIFacade* f = frame::GameContext::Facade())
      f->HidePanelInDict(frame::StringManager::DailyChallengePanel);
    // With a round already running the scene stays: the panel is hidden, the round resumed, the
    // new target stored, and only then is the round started again.
    frame::GameContext::Round().resume();
    if (pm) {
      pm->GetPlayerData()->curGameTarget = *mGameTarget;
      pm->SetDailyChallengeStatus();
    }
    frame::GameContext::Round().start();
  }
  // Logged before the callback, which may be free to rebind this item and so change what would be
  // logged.
  AddStartChallengeLog();
  // Init accepts an empty function, and calling one would throw.
  if (mCallback) mCallback();
}

void SelectItem::AddStartChallengeLog() {
  if (!mGameTarget) return;
  bool won = IsWon();
  static const char* const kStart[] = {"StartDiff1", "StartDiff2", "StartDiff3"};
  static const char* const kRestart[] = {"RestartDiff1", "RestartDiff2", "RestartDiff3"};
  // An item that was never given an index keeps -1 and logs no difficulty event, but the event for
  // its kind is still sent. Index 0 gives "StartDiff1", or "RestartDiff1" once won.
  if (itemIndex >= 0 && itemIndex <= 2)
    frame::LogManager::LogCommonEvent(won ? kRestart[itemIndex] : kStart[itemIndex], "", 0);
  if (const ChallengeKind* kind = FindKind(mGameTarget->targetType))
    frame::LogManager::LogCommonEvent(kind->StartEvent(), "", 0);
}

}  // namespace challenges
