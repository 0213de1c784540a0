#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace services {

// What the desktop stand-ins of the analytics and attribution services "sent": kept in memory
// and appended, one JSON object a line, to events.jsonl in the data directory (when there is
// one). Thread-safe: the analytics replay may run on the service's worker thread.
//
// A line: {"channel":"analytics"|"attribution"|"attribution2","name":...,"key":...,"value":...}
// with key "" and value null for an event without parameter; an attribution value is the
// decimal text that was sent ("7"), the others are integers.
class EventRecorder {
 public:
  struct Event {
    std::string channel;
    std::string name;
    std::string key;
    nlohmann::json value;  // null: no parameter
  };

  static constexpr const char* kAnalytics = "analytics";
  static constexpr const char* kAttribution = "attribution";
  static constexpr const char* kAttribution2 = "attribution2";
  static constexpr const char* kFileName = "events.jsonl";

  static void Record(const std::string& channel, const std::string& name, const std::string& key = "",
                     nlohmann::json value = nullptr);
  static std::vector<Event> Sent();
  static nlohmann::json ToJson(const Event& e);

  // The driver's `dump events`: {"sent":[...],"held":[...]}, held being the analytics events
  // still waiting for the service, in the order they will be sent.
  static nlohmann::json DumpJson();

  // Where the file goes: this folder when set, else the current engine's data directory.
  // An empty result means memory only.
  static void SetOutputDir(const std::string& dir);
  // Forgets the events kept in memory (the file stays).
  static void Clear();
};

}  // namespace services
