/*
 * Fits an object to the view by polling: Awake keeps the layout size as the design, and each
 * Update refits it, returning early while the view size is unchanged.
 */
#include "frame/FullScreenFill.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace frame {

void FullScreenFill::LoadFields(const nlohmann::json& f, engine::LayoutContext&) {
  auto it = f.find("mode");
  if (it == f.end()) return;
  std::string m = it->is_string() ? it->get<std::string>() : "";
  if (m == "stretch")
    mode = Mode::Stretch;
  else if (m == "cover")
    mode = Mode::Cover;
  else
    throw std::runtime_error("\"mode\" must be stretch or cover");
}

void FullScreenFill::Awake() {
  // Read before Fit overwrites the object's size; later it would yield a fitted size.
  mDesign = gameObject()->size;
  Fit();
}

void FullScreenFill::Update(float) {
  Fit();
}

void FullScreenFill::Fit() {
  engine::Vec2 view = engine::Engine::Current().viewSize;
  if (view.x == mFittedFor.x && view.y == mFittedFor.y) return;
  mFittedFor = view;
  engine::GameObject* go = gameObject();
  if (mode == Mode::Stretch || mDesign.x <= 0 || mDesign.y <= 0) {
    go->size = view;
    return;
  }
  // The larger ratio covers both axes: a 100x200 design in a 300x400 view gives k = max(3, 2) = 3,
  // so 300x600.
  float k = std::max(view.x / mDesign.x, view.y / mDesign.y);
  go->size = {mDesign.x * k, mDesign.y * k};
}

}  // namespace frame
