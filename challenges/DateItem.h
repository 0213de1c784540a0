#pragma once
#include <functional>
#include <string>

#include "challenges/ScreenSupport.h"
#include "engine/Component.h"
#include "frame/SceneRefs.h"
#include "frame/TimeTool.h"

namespace challenges {

// One day cell of the calendar: its number, or a crown once a challenge of the day is won.
class DateItem : public engine::Component {
  QB_COMPONENT(DateItem)
 public:
  using Date = NexmoorFramework::TimeTool::Date;

  screen::GameObjectRef TextCurDayNum, ImageCrown, ButtonDate, ImageSelected;
  std::string SprNormal = "UI/day_normal";
  std::string SprFuture = "UI/day_future";
  std::string SprToday = "UI/day_today";

  Date mDate;
  Date mCurDate;
  int mIndex = 0;
  std::function<void(int)> mSelectAction;

  void Awake() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<DateItem> kSceneRefs[];

  void SetDate(int index, const Date& date, std::function<void(int)> action);
  // The calendar's today, which every cell of one screen shares.
  void SetToday(const Date& today);
  void ClearSelectedFlag();
  // Crown or number, whatever the results say (the win replay shows the number until its crown lands).
  void ShowCrown(bool crowned);
  const Date& GetDate() const { return mDate; }
  void UpdateItemText();
  void UpdateItem();
  bool IsSameYearMonth() const;
  void SetSelectedFlag(const Date& selectedDate);
  void SelectHandler();

  // The anchored x of the day number for a day: some two-digit numbers look off-centre.
  static bool NumberNudge(int day, float& x);

 private:
  void ResolveRefs();
  // The creation step, run once: by Awake, or earlier when the calendar fills a cell that has
  // not been active yet.
  void EnsureCreated();
  bool mCreated = false;
  // Where the layout puts the number, for the days that are not nudged.
  float mTextX = 0, mTextY = 0;
};

}  // namespace challenges
