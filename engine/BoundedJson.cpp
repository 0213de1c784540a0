#include "engine/BoundedJson.h"

#include <exception>

namespace engine {

JsonRead ParseBoundedJson(const std::string& text, nlohmann::json& out, int maxDepth) {
  bool tooDeep = false;
  // Refusing a container at the limit keeps the parser from building anything below it; the
  // parser itself keeps its place on the heap, so it reads the rest without recursing.
  auto bound = [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    if ((event == nlohmann::json::parse_event_t::object_start ||
         event == nlohmann::json::parse_event_t::array_start) &&
        depth >= maxDepth) {
      tooDeep = true;
      return false;
    }
    return true;
  };
  nlohmann::json parsed;
  try {
    parsed = nlohmann::json::parse(text, bound, /*allow_exceptions=*/false);
  } catch (const std::exception&) {
    return JsonRead::NotJson;
  }
  if (tooDeep) return JsonRead::TooDeep;
  if (parsed.is_discarded()) return JsonRead::NotJson;
  out = std::move(parsed);
  return JsonRead::Ok;
}

}  // namespace engine
