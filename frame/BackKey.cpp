#include "frame/BackKey.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/Layout.h"

namespace frame {

void BackKey::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  int kinds = 0;
  if (f.contains("button")) {
    kind = Kind::Press;
    ctx.RefObject(f, "button", button);
    ++kinds;
  }
  const std::pair<const char*, Kind> flags[] = {
      {"nothing", Kind::Nothing}, {"home", Kind::Home}, {"through", Kind::Through}};
  for (const auto& [key, k] : flags) {
    auto it = f.find(key);
    if (it == f.end()) continue;
    if (!it->is_boolean() || !it->get<bool>())
      throw std::runtime_error(std::string("\"") + key + "\" must be true");
    kind = k;
    ++kinds;
  }
  // A panel that says nothing, or two things, would leave the next reader guessing.
  if (kinds != 1) throw std::runtime_error("BackKey needs exactly one of button, nothing, home, through");
}

}  // namespace frame
