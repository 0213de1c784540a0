#pragma once
#include <array>
#include <vector>

#include "challenges/GameTarget.h"
#include "challenges/SelectItem.h"
#include "frame/BasePanel.h"
#include "frame/TimeTool.h"

namespace challenges {

// The day's three challenges (easy, normal, hard) over the calendar, each with its start button.
class DailyChallengeSelectPanel : public frame::BasePanel {
  QB_COMPONENT(DailyChallengeSelectPanel)
 public:
  using Date = NexmoorFramework::TimeTool::Date;

  std::array<engine::Ref<SelectItem>, 3> SelectItems;
  Date mDate;
  std::vector<GameTarget*> mTargets;

  DailyChallengeSelectPanel() { mTargets.reserve(3); }
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  void Awake() override;
  void Start() override;

  void Init(const Date& date);
  void Generate3GameTargets();
  void UpdateSelectItems();
  void ClosePanel();

 private:
  void ResolveItems();
};

}  // namespace challenges
