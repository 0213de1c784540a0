#pragma once
// Reading the events dump ({"sent": [...], "held": [...]}): the analytics stand-in holds events
// until its start-up check is done, so a test counts both.
#include <nlohmann/json.hpp>
#include <string>

namespace testkit {

inline int CountEvent(const nlohmann::json& events, const std::string& name) {
  int n = 0;
  for (const char* part : {"sent", "held"})
    for (const nlohmann::json& e : events.at(part))
      if (e.at("name") == name) ++n;
  return n;
}

inline int CountEvent(const nlohmann::json& events, const std::string& channel, const std::string& name) {
  int n = 0;
  for (const char* part : {"sent", "held"})
    for (const nlohmann::json& e : events.at(part))
      if (e.at("name") == name && e.at("channel") == channel) ++n;
  return n;
}

inline const nlohmann::json* FindEvent(const nlohmann::json& events, const std::string& channel,
                                       const std::string& name) {
  for (const char* part : {"sent", "held"})
    for (const nlohmann::json& e : events.at(part))
      if (e.at("name") == name && e.at("channel") == channel) return &e;
  return nullptr;
}

}  // namespace testkit
