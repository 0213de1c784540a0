#pragma once
// Texts of a `dump tree`, as the player reads them: a box may break a long text into lines.
#include <nlohmann/json.hpp>
#include <string>

namespace testkit {

// The text with its line breaks and spaces taken out, so a phrase matches however it was wrapped.
inline std::string Unwrapped(const std::string& text) {
  std::string out;
  for (char c : text)
    if (c != '\n' && c != ' ') out += c;
  return out;
}

// How many shown texts of a `dump tree` array hold `part`.
inline int CountShown(const nlohmann::json& tree, const std::string& part) {
  int n = 0;
  if (!tree.is_array()) return 0;
  const std::string want = Unwrapped(part);
  for (const auto& o : tree)
    if (o.contains("text") && o["text"].is_string() &&
        Unwrapped(o["text"].get<std::string>()).find(want) != std::string::npos)
      ++n;
  return n;
}

}  // namespace testkit
