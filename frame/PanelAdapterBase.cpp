/*
 * Reads a panel's type from the layout, then on Start works out both offsets and shifts the panel
 * if the notch hook reports a notched screen.
 */
#include "frame/PanelAdapterBase.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "frame/FrameHooks.h"

namespace frame {

void PanelAdapterBase::LoadFields(const nlohmann::json& f, engine::LayoutContext&) {
  auto it = f.find("panelType");
  // Without the key the current type stays; a value that is not a string becomes empty text and
  // throws below.
  if (it == f.end()) return;
  std::string t = it->is_string() ? it->get<std::string>() : "";
  if (t == "TITLE")
    panelType = PanelType::TITLE;
  else if (t == "MAIN")
    panelType = PanelType::MAIN;
  else if (t == "BOTTOM")
    panelType = PanelType::BOTTOM;
  else
    throw std::runtime_error("\"panelType\" must be TITLE, MAIN or BOTTOM");
}

// A bar of 128 pixels on a 1024-pixel screen with orthographicSize 400 gives 0.125 * 400 * 2 =
// 100. The size is half the view height, hence the doubling.
int PanelAdapterBase::BottomMoveUpHeight(float naviHeightPixels, int screenHeightPixels,
                                         float orthographicSize) {
  if (screenHeightPixels <= 0) return 0;
  return static_cast<int>(naviHeightPixels / static_cast<float>(screenHeightPixels) * orthographicSize * 2);
}

void PanelAdapterBase::Start() {
  engine::Engine& eng = engine::Engine::Current();
  titleMoveDownHeight = kTitleMoveDownHeight;
  bottomMoveUpHeight = BottomMoveUpHeight(Hooks().bottomNaviHeight ? Hooks().bottomNaviHeight() : 0.0f,
                                          eng.screenHeight, eng.viewSize.y / 2);
  // Must follow both assignments, since it reads those heights.
  RunScreenAdaptation();
}

// The shift is added to the current position, so a second call moves the panel again.
void PanelAdapterBase::RunScreenAdaptation() {
  if (!Hooks().notchScreen || !Hooks().notchScreen()) return;
  engine::GameObject* go = gameObject();
  switch (panelType) {
    case PanelType::BOTTOM:
      go->localPosition.y += static_cast<float>(bottomMoveUpHeight);
      break;
    case PanelType::TITLE:
      go->localPosition.y -= static_cast<float>(titleMoveDownHeight);
      break;
    case PanelType::MAIN:
      break;
  }
}

}  // namespace frame
