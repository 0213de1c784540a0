#pragma once
#include "engine/Component.h"
#include "frame/IPanelAdapter.h"
#include "frame/PanelType.h"

namespace frame {

// Moves a title panel clear of a notch and a bottom panel clear of the navigation bar, once, on
// its first frame.
class PanelAdapterBase : public engine::Component, public IPanelAdapter {
  QB_COMPONENT(PanelAdapterBase)
 public:
  PanelType panelType = PanelType::MAIN;
  int titleMoveDownHeight = 0;
  int bottomMoveUpHeight = 0;

  void Start() override;
  void RunScreenAdaptation() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

  static constexpr int kTitleMoveDownHeight = 70;
  // The navigation bar's pixel height in world units, truncated.
  static int BottomMoveUpHeight(float naviHeightPixels, int screenHeightPixels, float orthographicSize);
};

}  // namespace frame
