/*
 * Draws one month of daily challenges as a grid of day cells and replays a win as a chain of
 * tweens. InitPanel resets the screen for a visit; ShowMonthCalendar fills the cells, and a cell
 * reports back through SelectDate, which sets the date that ShowSelectPanel hands to the selection
 * panel. PlayWinAnim first puts the screen back to the moment before the win, then runs the small
 * crown, the big crown, the progress bar and possibly a medal, each step starting the next when it
 * ends. mReplay holds the tween handles so that a new visit can stop them.
 */
#include "challenges/DailyChallengePanel.h"

#include <cstdio>
#include <string>

#include "challenges/DailyChallengeManager.h"
#include "challenges/DailyChallengeSelectPanel.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "frame/GameContext.h"
#include "frame/LogManager.h"
#include "frame/StartSceneState.h"
#include "frame/StringManager.h"
#include "frame/UIFacade.h"
#include "frame/UIManager.h"
#include "player/PlayerManager.h"

namespace challenges {

using NexmoorFramework::TimeTool;

namespace {

// A missing key keeps the setting p already has; a key that is present but unreadable is reported
// to the layout context by name.
void ReadParam(const nlohmann::json& f, const char* key, frame::AnimationParam& p,
               engine::LayoutContext& ctx) {
  if (auto it = f.find(key); it != f.end() && !p.Read(*it))
    ctx.Error(std::string(key) + ": not an animation setting");
}

engine::TweenManager& Tweens() {
  return engine::Engine::Current().tweens;
}

}  // namespace

// LoadFields and GetDateItems both work from this table, so a reference added here is read and
// resolved without further code.
const frame::SceneRef<DailyChallengePanel> DailyChallengePanel::kSceneRefs[] = {
    {"TextCurMonth", &DailyChallengePanel::TextCurMonth},
    {"ImageMonthMedal", &DailyChallengePanel::ImageMonthMedal},
    {"DateItems", &DailyChallengePanel::DateItems},
    {"TextMonthCrownNum", &DailyChallengePanel::TextMonthCrownNum},
    {"ImageMedalProgress", &DailyChallengePanel::ImageMedalProgress},
    {"ImageDayCrown", &DailyChallengePanel::ImageDayCrown},
    {"ImageDayCrownEmpty", &DailyChallengePanel::ImageDayCrownEmpty},
    {"TextSelectDayInfo", &DailyChallengePanel::TextSelectDayInfo},
    {"SelectPanel", &DailyChallengePanel::SelectPanel},
    {"ImageAnimCrown", &DailyChallengePanel::ImageAnimCrown},
    {"ImageMetal3", &DailyChallengePanel::ImageMetal3},
    {"ImageMetal2", &DailyChallengePanel::ImageMetal2},
    {"ImageMetal1", &DailyChallengePanel::ImageMetal1},
    {"ButtonStart", &DailyChallengePanel::ButtonStart},
};

void DailyChallengePanel::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, f, ctx);
  ReadParam(f, "ScaleParam", ScaleParam, ctx);
  ReadParam(f, "FlyParam", FlyParam, ctx);
  ReadParam(f, "FillParam", FillParam, ctx);
  ReadParam(f, "MetalScaleParam", MetalScaleParam, ctx);
  ReadParam(f, "MetalFlyParam", MetalFlyParam, ctx);
}

void DailyChallengePanel::Awake() {
  frame::BasePanel::Awake();
  // The references have to be resolved before KeepLayoutLook reads the objects behind them.
  GetDateItems();
  KeepLayoutLook();
  // The screen is ready as soon as it exists, also where no scene state initialises it.
  InitPanel();
}

void DailyChallengePanel::OnEnable() {
  // Shown on another day than the one it was made for: the screen of that day.
  if (mInitialised && !(TimeTool::GetDate() == mToday)) InitPanel();
}

void DailyChallengePanel::KeepLayoutLook() {
  // Taken once only: a second pass would store a look that the calendar itself has already
  // changed, such as a grey start button.
  if (mLayout.kept) return;
  mLayout.kept = true;
  if (engine::GameObject* go = ButtonStart.get()) {
    if (auto* b = go->GetComponent<engine::Button>()) mLayout.startInteractable = b->interactable;
    if (auto* img = go->GetComponent<engine::Image>()) mLayout.startSprite = img->sprite;
  }
  if (engine::GameObject* go = SelectPanel.get()) mLayout.selectShown = go->activeSelf();
  if (engine::Image* img = frame::ui::ImageOf(ImageMonthMedal)) {
    mLayout.medalSprite = img->sprite;
    mLayout.medalColor = img->color;
  }
  if (engine::GameObject* go = ImageAnimCrown.get()) mLayout.animCrownShown = go->activeSelf();
  if (engine::Image* img = frame::ui::ImageOf(ImageDayCrown)) mLayout.dayCrownFill = img->fillAmount;
  if (engine::Image* img = frame::ui::ImageOf(ImageMedalProgress)) mLayout.progressFill = img->fillAmount;
}

void DailyChallengePanel::RestoreLayoutLook() {
  if (!mLayout.kept) return;
  if (engine::GameObject* go = ButtonStart.get()) {
    if (auto* b = go->GetComponent<engine::Button>()) b->interactable = mLayout.startInteractable;
    if (auto* img = go->GetComponent<engine::Image>()) img->sprite = mLayout.startSprite;
  }
  frame::ui::Show(SelectPanel, mLayout.selectShown);
  if (engine::Image* img = frame::ui::ImageOf(ImageMonthMedal)) {
    img->sprite = mLayout.medalSprite;
    img->color = mLayout.medalColor;
  }
  if (engine::GameObject* go = ImageAnimCrown.get()) {
    // A replay that was stopped leaves the crown wherever its tween had brought it, so position,
    // scale and rotation are set back as well as visibility.
    go->localPosition = {CROWN_X, CROWN_Y, 0};
    go->localScale = {1, 1, 1};
    go->localRotation = 0;
    go->SetActive(mLayout.animCrownShown);
  }
  if (engine::Image* img = frame::ui::ImageOf(ImageDayCrown)) img->fillAmount = mLayout.dayCrownFill;
  if (engine::Image* img = frame::ui::ImageOf(ImageMedalProgress)) img->fillAmount = mLayout.progressFill;
}

// A replay cut short by a new visit: its tweens and flying medal copies go with it.
void DailyChallengePanel::StopReplay() {
  for (engine::TweenHandle& t : mReplay) t.Kill();
  mReplay.clear();
  // PlayMetalMove names its copies with the suffix "(Clone)", and that is all they are recognised
  // by: a direct child of the panel with such a name is destroyed here. They are collected first,
  // so that the child list is not being walked while objects are destroyed.
  std::vector<engine::GameObject*> copies;
  for (auto& ch : gameObject()->children())
    if (ch->name.size() > 7 && ch->name.compare(ch->name.size() - 7, 7, "(Clone)") == 0)
      copies.push_back(ch.get());
  for (engine::GameObject* c : copies) {
    c->SetActive(false);
    engine::Engine::Current().Destroy(c);
  }
}

void DailyChallengePanel::Start() {
  if (mFirstFrameSeen) return;
  mFirstFrameSeen = true;
  player::PlayerManager* pm = frame::GameContext::Players();
  if (!pm || !pm->GetPlayerData()->isFirstShowCalendar) return;
  pm->GetPlayerData()->isFirstShowCalendar = false;
  frame::LogManager::LogCommonEvent("FirstShowCalendar", "", 0);
}

void DailyChallengePanel::SelectCurrentDate() {
  // Today is fixed for the whole visit. The start button, the "Today: " label and the limit of
  // NextMonthHandler all compare with this value, not with the clock.
  mToday = TimeTool::GetDate();
  mCurYear = mToday.Year;
  mCurMonth = mToday.Month;
  mCurDay = mToday.Day;
  mHasSelectedDate = mToday;
  mSelectIndex = -1;
}

// Every visit starts as a screen just made: the current month, no cell selected, today the
// selected date, and the layout's START, medal and selection panel.
void DailyChallengePanel::InitPanel() {
  GetDateItems();
  KeepLayoutLook();
  // The tweens must be stopped before the look is restored, or a running one could go on writing
  // to the crown and the fill amounts. The date is chosen after that, because ShowMonthCalendar
  // shows details for the selected date.
  StopReplay();
  RestoreLayoutLook();
  SelectCurrentDate();
  for (DateItem* item : mDateItemList)
    if (item) item->ClearSelectedFlag();
  ShowMonthCalendar(mCurYear, mCurMonth, true);
  mInitialised = true;
}

void DailyChallengePanel::EnterPanel() {
  InitPanel();
}

void DailyChallengePanel::GetDateItems() {
  frame::ResolveSceneRefs(kSceneRefs, *this, gameObject());
  // Without a holder the cells are searched for under the panel itself. Cell names count from 1
  // and the list from 0, so the object "1" lands at index 0. A cell that is missing leaves
  // nullptr, which users of the list have to check for.
  engine::GameObject* holder = DateItems.get() ? DateItems.get() : gameObject();
  for (int i = 0; i < kCellCount; ++i) {
    engine::GameObject* cell = holder->FindDeep(std::to_string(i + 1));
    mDateItemList[i] = cell ? cell->GetComponent<DateItem>() : nullptr;
  }
}

std::string DailyChallengePanel::FormatMonth(int year, int month) {
  return std::string(engine::Clock::MonthShortName(month)) + " " + std::to_string(year);
}

std::string DailyChallengePanel::FormatDayMonth(const Date& date) {
  char day[16];
  std::snprintf(day, sizeof day, "%02d", date.Day);
  return std::string(day) + " " + engine::Clock::MonthShortName(date.Month);
}

void DailyChallengePanel::ShowMonthCalendar(int year, int month, bool showCompleted) {
  mCurYear = year;
  mCurMonth = month;
  int days = TimeTool::GetDays(year, month);
  // Also the number of cells left blank before day 1. With first = 3 and 31 days, day 1 sits at
  // index 3 and day 31 at index 33, and the cells from index 34 on are hidden.
  int first = TimeTool::GetWeekDay(year, month, 1);
  // The month shown before may have hidden other cells, so all of them are switched on before the
  // unused ones are hidden again.
  for (DateItem* item : mDateItemList)
    if (item) item->gameObject()->SetActive(true);
  frame::ui::SetText(TextCurMonth, FormatMonth(year, month));
  for (int i = 0; i < first && i < kCellCount; ++i)
    if (DateItem* item = mDateItemList[i]) item->gameObject()->SetActive(false);
  auto self = SelfRef<DailyChallengePanel>();
  for (int d = 1; d <= days; ++d) {
    int index = first + d - 1;
    DateItem* item = index < kCellCount ? mDateItemList[index] : nullptr;
    if (!item) continue;
    item->SetToday(mToday);
    // The callback holds a reference that is checked on use instead of a bare pointer, so a click
    // does nothing once the panel is gone.
    item->SetDate(index, Date(year, month, d), [self](int i) {
      if (DailyChallengePanel* p = self.get()) p->SelectDate(i);
    });
    if (showCompleted) item->UpdateItem();
  }
  for (int i = first + days; i < kCellCount; ++i)
    if (DateItem* item = mDateItemList[i]) item->gameObject()->SetActive(false);
  if (showCompleted) UpdateDetailInfo();
}

void DailyChallengePanel::SelectDate(int index) {
  // Indices are cell positions, not days of the month; a position without a cell is ignored and
  // the old selection stays.
  if (index < 0 || index >= kCellCount || !mDateItemList[index]) return;
  mSelectIndex = index;
  mHasSelectedDate = mDateItemList[index]->GetDate();
  // Today and earlier days can be started, later ones cannot.
  SetStartEnabled(!(mHasSelectedDate > mToday));
  for (DateItem* item : mDateItemList)
    if (item) item->SetSelectedFlag(mHasSelectedDate);
  UpdateSelectDate();
}

void DailyChallengePanel::SetStartEnabled(bool on) {
  engine::GameObject* go = ButtonStart.get();
  if (!go) return;
  if (auto* b = go->GetComponent<engine::Button>()) b->interactable = on;
  // A disabled start button reads as such: grey instead of green.
  if (auto* img = go->GetComponent<engine::Image>())
    frame::ui::SetSprite(img, on ? "UI/btn_green" : "UI/btn_grey");
}

bool DailyChallengePanel::StartEnabled() const {
  engine::GameObject* go = ButtonStart.get();
  auto* b = go ? go->GetComponent<engine::Button>() : nullptr;
  return b && b->interactable;
}

void DailyChallengePanel::SetDayCrown(bool done) {
  frame::ui::Show(ImageDayCrown, done);
  frame::ui::Show(ImageDayCrownEmpty, !done);
}

// Uses the count of the month on screen but the state of the selected date, which may lie in
// another month after paging.
void DailyChallengePanel::UpdateDetailInfo() {
  ShowDetails(DailyChallengeManager::Instance()->GetCompletedNum(mCurYear, mCurMonth),
              DailyChallengeManager::Instance()->IsCompleted(mHasSelectedDate));
}

// Takes the count and the day's state from the caller instead of the manager, so ResumeCal can
// show the values from before a win that is already recorded.
void DailyChallengePanel::ShowDetails(int completed, bool dayDone) {
  frame::ui::SetText(TextMonthCrownNum, ": " + std::to_string(completed));
  if (engine::Image* bar = frame::ui::ImageOf(ImageMedalProgress))
    bar->fillAmount =
        static_cast<float>(completed) / static_cast<float>(TimeTool::GetDays(mCurYear, mCurMonth));
  // Must come before SetDayCrown: UpdateSelectDate sets the crown from the recorded results, and
  // dayDone has to have the last word.
  UpdateSelectDate();
  SetDayCrown(dayDone);
}

void DailyChallengePanel::UpdateSelectDate() {
  std::string text = FormatDayMonth(mHasSelectedDate);
  if (mHasSelectedDate == mToday) text = "Today: " + text;
  frame::ui::SetText(TextSelectDayInfo, text);
  SetDayCrown(DailyChallengeManager::Instance()->IsCompleted(mHasSelectedDate));
}

void DailyChallengePanel::StepBack(int& year, int& month) {
  if (--month < 1) {
    month = 12;
    --year;
  }
  if (year <= MAX_PRE_YEAR && month <= MAX_PRE_MONTH) {
    year = MAX_PRE_YEAR;
    month = MAX_PRE_MONTH;
  }
}

// Moves one month ahead but not past curYear and curMonth; true means that the limit was hit. With
// December 2021 as the limit, a step from December 2021 gives January 2022, which is put back to
// December 2021 and reported.
bool DailyChallengePanel::StepForward(int& year, int& month, int curYear, int curMonth) {
  if (++month > 12) {
    month = 1;
    ++year;
  }
  if (year > curYear || (year == curYear && month > curMonth)) {
    year = curYear;
    month = curMonth;
    return true;
  }
  return false;
}

void DailyChallengePanel::PreMonthHandler() {
  screen::PlayButtonSound();
  int year = mCurYear, month = mCurMonth;
  StepBack(year, month);
  ShowMonthCalendar(year, month, true);
}

void DailyChallengePanel::NextMonthHandler() {
  screen::PlayButtonSound();
  int year = mCurYear, month = mCurMonth;
  // At the latest month the popup appears and the same month is drawn again.
  if (StepForward(year, month, mToday.Year, mToday.Month))
    frame::UIManager::Instance()->ShowCommonPopup(kLatestMessage, kLatestTitle, nullptr);
  ShowMonthCalendar(year, month, true);
}

DailyChallengeSelectPanel* DailyChallengePanel::Selection() const {
  engine::GameObject* go = SelectPanel.get();
  return go ? go->GetComponent<DailyChallengeSelectPanel>() : nullptr;
}

void DailyChallengePanel::StartChallenge() {
  screen::PlayButtonSound();
  ShowSelectPanel();
}

void DailyChallengePanel::ShowSelectPanel() {
  frame::ui::Show(SelectPanel, true);
  if (DailyChallengeSelectPanel* s = Selection()) {
    // The date has to be in place before the targets are generated, and the targets before the
    // items are updated to show them.
    s->mDate = mHasSelectedDate;
    s->Generate3GameTargets();
    s->UpdateSelectItems();
  }
}

void DailyChallengePanel::ClosePanel() {
  screen::PlayButtonSound();
  // During a round the calendar is left by changing to the start scene; otherwise hiding the panel
  // is enough.
  if (frame::GameContext::RoundRunning()) {
    if (frame::UIFacade* f = frame::GameContext::Facade()) f->ChangeSceneState<frame::StartSceneState>();
    return;
  }
  gameObject()->SetActive(false);
}

// Shows the won day's month as it was before the win, the day selected, so that the replay can
// bring its crown and count in.
void DailyChallengePanel::ResumeCal() {
  player::PlayerManager* pm = frame::GameContext::Players();
  if (!pm) return;
  const challenges::GameTarget& target = pm->GetPlayerData()->curGameTarget;
  const std::string& key = target.dateKey;
  TimeTool::OptionalDate date = TimeTool::ParseString(key);
  if (!date) return;
  // Draws the cells from the recorded results, which may already include the new win; the crown of
  // the won cell and the details are corrected at the end.
  ShowMonthCalendar(date->Year, date->Month, true);
  int cell = -1;
  for (int i = 0; i < kCellCount; ++i) {
    DateItem* item = mDateItemList[i];
    // Hidden cells can still carry a date from a month shown earlier, so only active ones may
    // match the key.
    if (item && item->gameObject()->activeSelf() &&
        DailyChallengeManager::GetDataKey(item->GetDate()) == key) {
      cell = i;
      break;
    }
  }
  if (cell < 0) return;
  SelectDate(cell);
  // Crowned before this win when another of the day's challenges had been won.
  bool before = false;
  if (const DailyChallengeStruct* day = DailyChallengeManager::Instance()->GetDailyChallengeStruct(key))
    for (const ChallengeSt& st : day->ChallengeSts)
      before = before || (st.IsCompleted && st.Index != target.index);
  bool done = DailyChallengeManager::Instance()->IsCompleted(mHasSelectedDate);
  int n = DailyChallengeManager::Instance()->GetCompletedNum(mCurYear, mCurMonth);
  // The day counts once however many of its challenges are won. If this was its first win and the
  // month now stands at 6, the screen starts from 5; if another challenge of the day was won
  // before, it stays at 6.
  if (done && !before) --n;
  mDateItemList[cell]->ShowCrown(before);
  ShowDetails(n, before);
}

void DailyChallengePanel::PlayWinAnim() {
  StopReplay();
  // Always the won day's month, whatever the screen showed before.
  ResumeCal();
  engine::GameObject* crown = ImageAnimCrown.get();
  DateItem* cell = mSelectIndex >= 0 ? mDateItemList[mSelectIndex] : nullptr;
  if (!crown || !cell) return;
  crown->localPosition = {CROWN_X, CROWN_Y, 0};
  crown->localScale = {1, 1, 1};
  crown->localRotation = 0;
  crown->SetActive(true);
  // Emptied here so that PlayBigCrownAppear can fill it up from nothing.
  if (engine::Image* fill = frame::ui::ImageOf(ImageDayCrown)) fill->fillAmount = 0;

  engine::TweenManager& tw = Tweens();
  // World coordinates, because the crown and the cell need not share a parent.
  engine::Vec3 target = cell->gameObject()->WorldPosition();
  auto self = SelfRef<DailyChallengePanel>();
  auto cellRef = cell->SelfRef<DateItem>();
  engine::TweenHandle seq = tw.Sequence();
  // The crown grows to four times its size, flies to the cell while shrinking back, and shakes on
  // landing; a joined tween runs alongside the one appended before it.
  seq.Append(tw.Scale(crown, {4, 4, 1}, ScaleParam.Duration).SetEase(ScaleParam.AnimationCurve));
  seq.Append(tw.Move(crown, target, FlyParam.Duration).SetEase(FlyParam.AnimationCurve));
  seq.Join(tw.Scale(crown, {1, 1, 1}, FlyParam.Duration).SetEase(FlyParam.AnimationCurve));
  seq.Append(tw.ShakeRotation(crown, 0.5f, 35, 20));
  seq.AppendCallback([self, cellRef] {
    DailyChallengePanel* p = self.get();
    if (!p) return;
    // Only now does the cell show its crown, taking over from the flying one that is hidden next.
    if (DateItem* c = cellRef.get()) c->UpdateItem();
    frame::ui::Show(p->ImageAnimCrown, false);
    p->PlayBigCrownAppear();
  });
  mReplay.push_back(seq);
}

void DailyChallengePanel::PlayBigCrownAppear() {
  frame::ui::Show(ImageDayCrown, true);
  frame::ui::Show(ImageDayCrownEmpty, false);
  engine::Image* img = frame::ui::ImageOf(ImageDayCrown);
  auto self = SelfRef<DailyChallengePanel>();
  // A layout without this image skips the fill, but the chain still goes on to the progress bar.
  if (!img) {
    PlayProgressForward();
    return;
  }
  mReplay.push_back(
      Tweens().Fill(img, 1, FillParam.Duration).SetEase(FillParam.AnimationCurve).OnComplete([self] {
        if (DailyChallengePanel* p = self.get()) p->PlayProgressForward();
      }));
}

// The fraction is cut off, not rounded: 30 days give 9.9 and so 9, 31 days give 10.23 and so 10.
int DailyChallengePanel::OneThirdThreshold(int days) {
  return static_cast<int>(static_cast<float>(days) * 0.33f);
}

// Cut off in the same way: 30 days give 19 and 31 days give 20.
int DailyChallengePanel::TwoThirdsThreshold(int days) {
  return static_cast<int>(static_cast<float>(days) * 0.66f);
}

void DailyChallengePanel::PlayProgressForward() {
  // Reads the recorded count, so the text and the bar move on from the lower values that ResumeCal
  // may have shown.
  int n = DailyChallengeManager::Instance()->GetCompletedNum(mCurYear, mCurMonth);
  int days = TimeTool::GetDays(mCurYear, mCurMonth);
  frame::ui::SetText(TextMonthCrownNum, ": " + std::to_string(n));
  auto self = SelfRef<DailyChallengePanel>();
  auto done = [self, n, days] {
    DailyChallengePanel* p = self.get();
    if (!p) return;
    // Exact matches, so that a medal flies when a step is reached and not at counts between: in a
    // month of 30 days that is 9, 19 and 30, while 10 starts nothing.
    if (n == OneThirdThreshold(days))
      p->PlayMetalMove(p->ImageMetal1);
    else if (n == TwoThirdsThreshold(days))
      p->PlayMetalMove(p->ImageMetal2);
    else if (n == days)
      p->PlayMetalMove(p->ImageMetal3);
  };
  engine::Image* bar = frame::ui::ImageOf(ImageMedalProgress);
  if (!bar) {
    done();
    return;
  }
  mReplay.push_back(
      Tweens().Fill(bar, static_cast<float>(n) / static_cast<float>(days), 0.3f).OnComplete(done));
}

void DailyChallengePanel::PlayMetalMove(const screen::GameObjectRef& metal) {
  engine::GameObject* src = metal.get();
  if (!src) return;
  engine::Engine& eng = engine::Engine::Current();
  // A copy flies so that the medal beside the bar stays in place. It is a direct child of the
  // panel and carries the suffix that StopReplay searches for.
  engine::GameObject* copy = eng.CreateObject(src->name + "(Clone)", gameObject());
  copy->size = src->size;
  // The source may sit under scaled parents, so its world scale is what makes the copy look the
  // same size, as long as the panel itself is not scaled.
  copy->localScale = src->WorldScale();
  if (auto* img = src->GetComponent<engine::Image>()) {
    auto* c = copy->AddComponent<engine::Image>();
    c->sprite = img->sprite;
    c->color = img->color;
  }
  copy->SetWorldPosition(src->WorldPosition());
  engine::Vec3 medalPos = ImageMonthMedal.get() ? ImageMonthMedal->WorldPosition() : engine::Vec3{0, 0, 0};
  engine::TweenManager& tw = eng.tweens;
  auto self = SelfRef<DailyChallengePanel>();
  auto copyRef = copy->SelfRef();
  engine::TweenHandle seq = tw.Sequence();
  // The first leg is in the panel's own coordinates, to a point 200 units above its origin; the
  // second uses world coordinates to reach the month medal.
  seq.Append(
      tw.LocalMove(copy, {0, 200, 0}, MetalScaleParam.Duration).SetEase(MetalScaleParam.AnimationCurve));
  seq.Join(tw.Scale(copy, {3, 3, 1}, MetalScaleParam.Duration).SetEase(MetalScaleParam.AnimationCurve));
  seq.AppendInterval(0.4f);
  seq.Append(tw.Move(copy, medalPos, MetalFlyParam.Duration).SetEase(MetalFlyParam.AnimationCurve));
  seq.Join(tw.Scale(copy, {1, 1, 1}, MetalFlyParam.Duration).SetEase(MetalFlyParam.AnimationCurve));
  seq.AppendInterval(0.1f);
  seq.AppendCallback([self, copyRef] {
    if (engine::GameObject* c = copyRef.get()) {
      // Gone at once, not at the end of the frame: the medal takes its place now.
      c->SetActive(false);
      engine::Engine::Current().Destroy(c);
    }
    if (DailyChallengePanel* p = self.get()) p->UpdateMonthMedal();
  });
  mReplay.push_back(seq);
}

void DailyChallengePanel::UpdateMonthMedal() {
  int n = DailyChallengeManager::Instance()->GetCompletedNum(mCurYear, mCurMonth);
  int days = TimeTool::GetDays(mCurYear, mCurMonth);
  const char* picture = nullptr;
  // Tested from the highest step down with at least, unlike the exact matches that start a flight.
  // In a month of 30 days, 9 to 18 wins give the first picture, 19 to 29 the second and 30 the
  // third; below 9 the medal is left as it is.
  if (n >= days)
    picture = "DailyChallenge/dc_metal3";
  else if (n >= TwoThirdsThreshold(days))
    picture = "DailyChallenge/dc_metal2";
  else if (n >= OneThirdThreshold(days))
    picture = "DailyChallenge/dc_metal1";
  if (!picture) return;
  engine::Image* img = frame::ui::ImageOf(ImageMonthMedal);
  if (!img) return;
  frame::ui::SetSprite(img, picture);
  // The layout shows a faint medal until one is earned.
  img->color = engine::Color{1, 1, 1, 1};
}

}  // namespace challenges
