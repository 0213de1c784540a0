/*
 * Draws one calendar cell: a day number or a crown, a background for normal, today or future, and
 * a selection mark. SetDate gives the cell its day and click callback and redraws number and
 * background; the crown and the mark are updated by separate calls. The setters start with
 * EnsureCreated, so a cell can be filled before its Awake.
 */
#include "challenges/DateItem.h"

#include <string>

#include "challenges/DailyChallengeManager.h"
#include "engine/Layout.h"
#include "frame/CommonUtils.h"
#include "frame/LogManager.h"

namespace challenges {

using NexmoorFramework::TimeTool;

const frame::SceneRef<DateItem> DateItem::kSceneRefs[] = {
    {"TextCurDayNum", &DateItem::TextCurDayNum},
    {"ImageCrown", &DateItem::ImageCrown},
    {"ButtonDate", &DateItem::ButtonDate},
    {"ImageSelected", &DateItem::ImageSelected},
};

void DateItem::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, f, ctx);
  for (auto [key, field] :
       {std::pair{"SprNormal", &SprNormal}, {"SprFuture", &SprFuture}, {"SprToday", &SprToday}})
    if (auto it = f.find(key); it != f.end() && it->is_string()) *field = it->get<std::string>();
}

void DateItem::ResolveRefs() {
  frame::ResolveSceneRefs(kSceneRefs, *this, gameObject());
}

void DateItem::Awake() {
  EnsureCreated();
}

// The body runs once, from Awake or an earlier setter. The text position must be read here, before
// UpdateItemText moves it, as numbers without a nudge return to it.
void DateItem::EnsureCreated() {
  if (mCreated) return;
  mCreated = true;
  ResolveRefs();
  if (engine::GameObject* t = TextCurDayNum.get()) {
    mTextX = t->localPosition.x;
    mTextY = t->localPosition.y;
  }
  mCurDate = Date(TimeTool::GetYear(), TimeTool::GetMonth(), TimeTool::GetDay());
  frame::ui::Show(ImageCrown, false);
  frame::ui::Show(ImageSelected, false);
}

// EnsureCreated has to come first, or a later first call would put the clock's date back over
// today. Nothing is redrawn, so call this before SetDate.
void DateItem::SetToday(const Date& today) {
  EnsureCreated();
  mCurDate = today;
}

void DateItem::SetDate(int index, const Date& date, std::function<void(int)> action) {
  EnsureCreated();
  mIndex = index;
  mDate = date;
  mSelectAction = std::move(action);
  UpdateItemText();
}

// x is written only on true: 14 gives -4 and 21 gives 6, while 11 and 5 return false and leave it
// alone.
bool DateItem::NumberNudge(int day, float& x) {
  if (day >= 10 && day <= 19 && day != 11) {
    x = -4;
    return true;
  }
  if (day == 21 || day == 31) {
    x = 6;
    return true;
  }
  return false;
}

void DateItem::UpdateItemText() {
  EnsureCreated();
  frame::ui::SetSprite(ButtonDate, SprNormal);
  frame::ui::SetText(TextCurDayNum, std::to_string(mDate.Day));
  // A cell shows many days over time: the number's place depends on today's day alone.
  if (engine::GameObject* t = TextCurDayNum.get()) {
    float x = 0;
    bool nudged = NumberNudge(mDate.Day, x);
    t->localPosition.x = nudged ? x : mTextX;
    t->localPosition.y = nudged ? 0 : mTextY;
  }
  // Overrides the normal sprite set above. With today 10 March, 15 March gets SprFuture, while 9
  // March stays normal and so does 2 April, since future days are marked only within today's
  // month.
  if (mDate == mCurDate)
    frame::ui::SetSprite(ButtonDate, SprToday);
  else if (IsSameYearMonth() && mDate > mCurDate)
    frame::ui::SetSprite(ButtonDate, SprFuture);
}

void DateItem::UpdateItem() {
  EnsureCreated();
  ShowCrown(DailyChallengeManager::Instance()->IsCompleted(mDate));
}

// Crown and number replace each other, so a crowned day shows no number.
void DateItem::ShowCrown(bool crowned) {
  EnsureCreated();
  frame::ui::Show(ImageCrown, crowned);
  frame::ui::Show(TextCurDayNum, !crowned);
}

void DateItem::ClearSelectedFlag() {
  EnsureCreated();
  frame::ui::Show(ImageSelected, false);
}

bool DateItem::IsSameYearMonth() const {
  return mDate.Year == mCurDate.Year && mDate.Month == mCurDate.Month;
}

void DateItem::SetSelectedFlag(const Date& selectedDate) {
  EnsureCreated();
  frame::ui::Show(ImageSelected, mDate == selectedDate);
}

void DateItem::SelectHandler() {
  screen::PlayButtonSound();
  frame::LogManager::LogError("Radom ", mDate.ToString(), " => ",
                              NexmoorFramework::CommonUtils::GetFixedRandom(mDate));
  // Without a callback the click leaves no mark. Marks on other cells are not cleared here.
  if (mSelectAction) {
    frame::ui::Show(ImageSelected, true);
    mSelectAction(mIndex);
  }
}

}  // namespace challenges
