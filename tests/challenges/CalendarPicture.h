#pragma once
// What the player sees of the calendar, as one line per active object: its path below the
// calendar panel, its rectangle, and the text, picture and fill it shows. The same lines come from
// a `dump tree` of the real binary and from a panel built in a test, so a calendar that has lived
// through a game can be compared with one freshly created in the same state.
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace calendarpicture {

constexpr const char* kPanel = "DailyChallenge(Clone)";

// The objects below the calendar panel in a tree dump (the driver's `dump tree` shape).
inline std::vector<std::string> FromTree(const nlohmann::json& tree) {
  std::vector<std::string> lines;
  const std::string mark = std::string(kPanel);
  for (const nlohmann::json& o : tree) {
    const std::string path = o.value("path", "");
    size_t at = path.find(mark);
    if (at == std::string::npos) continue;
    std::string rel = path.substr(at + mark.size());
    if (rel.empty()) rel = "/";
    std::string line = rel;
    if (o.contains("rect")) {
      char buf[96];
      const nlohmann::json& r = o.at("rect");
      std::snprintf(buf, sizeof buf, " [%.0f %.0f %.0f %.0f]", std::round(r[0].get<double>()),
                    std::round(r[1].get<double>()), std::round(r[2].get<double>()),
                    std::round(r[3].get<double>()));
      line += buf;
    }
    if (o.contains("text")) line += " text=" + o.at("text").get<std::string>();
    if (o.contains("sprite")) line += " sprite=" + o.at("sprite").get<std::string>();
    if (o.contains("fill")) {
      char buf[32];
      std::snprintf(buf, sizeof buf, " fill=%.4f", o.at("fill").get<double>());
      line += buf;
    }
    lines.push_back(line);
  }
  return lines;
}

// The same dump as the driver's, of one object and what lies below it.
inline nlohmann::json TreeOf(engine::GameObject& root) {
  nlohmann::json arr = nlohmann::json::array();
  root.DescribeTreeInto(arr);
  return arr;
}

// The lines only one side has, for a failure message.
inline std::string Difference(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  std::string out;
  for (const std::string& l : got) {
    bool found = false;
    for (const std::string& w : want) found = found || w == l;
    if (!found) out += "  shown:    " + l + "\n";
  }
  for (const std::string& w : want) {
    bool found = false;
    for (const std::string& l : got) found = found || w == l;
    if (!found) out += "  expected: " + w + "\n";
  }
  return out;
}

}  // namespace calendarpicture
