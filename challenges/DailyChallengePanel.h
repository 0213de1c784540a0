#pragma once
#include <array>
#include <string>
#include <vector>

#include "challenges/DateItem.h"
#include "challenges/ScreenSupport.h"
#include "engine/Drawables.h"
#include "engine/Tween.h"
#include "frame/AnimationParam.h"
#include "frame/BasePanel.h"
#include "frame/SceneRefs.h"
#include "frame/TimeTool.h"

namespace challenges {

class DailyChallengeSelectPanel;

// The calendar: one month of day cells with crowns, the selected day, the month's crown count
// and medal progress, month paging from March 2020 to the current month, and the replay of a win.
class DailyChallengePanel : public frame::BasePanel {
  QB_COMPONENT(DailyChallengePanel)
 public:
  using Date = NexmoorFramework::TimeTool::Date;
  static constexpr int MAX_PRE_YEAR = 2020;
  static constexpr int MAX_PRE_MONTH = 3;
  static constexpr float CROWN_X = 469;
  static constexpr float CROWN_Y = -322;
  static constexpr int kCellCount = 38;
  static constexpr const char* kLatestMessage = "Is the latest date";
  static constexpr const char* kLatestTitle = "Tips";

  screen::GameObjectRef TextCurMonth, ImageMonthMedal, DateItems, TextMonthCrownNum, ImageMedalProgress;
  screen::GameObjectRef ImageDayCrown, ImageDayCrownEmpty, TextSelectDayInfo, SelectPanel, ImageAnimCrown;
  screen::GameObjectRef ImageMetal3, ImageMetal2, ImageMetal1, ButtonStart;
  frame::AnimationParam ScaleParam, FlyParam, FillParam, MetalScaleParam, MetalFlyParam;

  std::array<DateItem*, kCellCount> mDateItemList{};
  int mCurYear = 0, mCurMonth = 0, mCurDay = 0;
  Date mHasSelectedDate;
  int mSelectIndex = -1;
  // The screen's one today, taken when it is initialised or shown on a new day.
  Date mToday;

  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<DailyChallengePanel> kSceneRefs[];
  void Awake() override;
  void OnEnable() override;
  void Start() override;

  void InitPanel() override;
  void EnterPanel() override;
  void ShowMonthCalendar(int year, int month, bool showCompleted);
  void PreMonthHandler();
  void NextMonthHandler();
  void StartChallenge();
  void ShowSelectPanel();
  void ClosePanel();
  void PlayWinAnim();
  void ResumeCal();
  void UpdateMonthMedal();

  // The click on cell `index` (the callback every shown cell gets).
  void SelectDate(int index);
  void UpdateDetailInfo();
  void UpdateSelectDate();
  void PlayBigCrownAppear();
  void PlayProgressForward();
  void PlayMetalMove(const screen::GameObjectRef& metal);

  // The month's medal thresholds: integer parts of days x 0.33 and days x 0.66 in single precision.
  static int OneThirdThreshold(int days);
  static int TwoThirdsThreshold(int days);
  // "Mar 2021" and "05 Mar".
  static std::string FormatMonth(int year, int month);
  static std::string FormatDayMonth(const Date& date);
  // The month shown after pressing previous / next from (year, month); `clamped` tells whether
  // next ran past the current month.
  static void StepBack(int& year, int& month);
  static bool StepForward(int& year, int& month, int curYear, int curMonth);

  bool StartEnabled() const;
  DailyChallengeSelectPanel* Selection() const;

 private:
  void GetDateItems();
  void SelectCurrentDate();
  void SetDayCrown(bool done);
  void SetStartEnabled(bool on);
  // What the layout gives the parts that visits and replays change, so that every new visit can
  // start from it again.
  void KeepLayoutLook();
  void RestoreLayoutLook();
  void StopReplay();
  void ShowDetails(int completed, bool dayDone);
  bool mFirstFrameSeen = false;
  bool mInitialised = false;
  struct LayoutLook {
    bool kept = false;
    bool startInteractable = true;
    std::string startSprite;
    bool selectShown = false;
    std::string medalSprite;
    engine::Color medalColor;
    bool animCrownShown = false;
    float dayCrownFill = 1;
    float progressFill = 0;
  } mLayout;
  std::vector<engine::TweenHandle> mReplay;
};

}  // namespace challenges
