/*
 * Appends each recorded event to a list in memory and, when a directory is known, to a text file.
 * The list, the directory override and the write-error flag form one process-wide state behind one
 * mutex, which Record, Sent, SetOutputDir and Clear each hold until they return. DumpJson takes no
 * lock itself: it reaches the list through Sent, inside a callback it hands to the log manager.
 */
#include "services/EventRecorder.h"

#include <fstream>
#include <mutex>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/LogManager.h"

namespace services {

namespace {
struct RecorderState {
  std::mutex mutex;
  std::vector<EventRecorder::Event> sent;
  std::string outputDir;
  bool reportedWriteError = false;
};
RecorderState& State() {
  static RecorderState* s = new RecorderState();  // events may still arrive during exit
  return *s;
}
}  // namespace

nlohmann::json EventRecorder::ToJson(const Event& e) {
  return {{"channel", e.channel}, {"name", e.name}, {"key", e.key}, {"value", e.value}};
}

void EventRecorder::Record(const std::string& channel, const std::string& name, const std::string& key,
                           nlohmann::json value) {
  Event e{channel, name, key, std::move(value)};
  RecorderState& s = State();
  // Held through the file write too, so that lines reach the file in the order of the list and
  // cannot interleave.
  std::lock_guard<std::mutex> lock(s.mutex);
  std::string dir = s.outputDir;
  // Looked up again for each event, so the file follows a change of the override or of the current
  // engine.
  if (dir.empty() && engine::Engine::HasCurrent()) dir = engine::Engine::Current().DataDir();
  // The line must be built before e is moved into the list, because its strings are unspecified
  // afterwards.
  std::string line = dir.empty() ? std::string() : ToJson(e).dump() + "\n";
  s.sent.push_back(std::move(e));
  if (dir.empty()) return;
  std::string file = dir + "/" + kFileName;
  std::ofstream out(file, std::ios::app | std::ios::binary);
  if (out) out << line;
  if (!out && !s.reportedWriteError) {
    s.reportedWriteError = true;  // once: a full disk should not flood the log
    engine::Log::Warning("cannot append to " + file);
  }
}

std::vector<EventRecorder::Event> EventRecorder::Sent() {
  RecorderState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.sent;
}

nlohmann::json EventRecorder::DumpJson() {
  // Read in one step with the held ones: a replay running meanwhile moves events from one list
  // to the other, and two separate reads could miss them.
  std::vector<Event> sentNow;
  const auto heldNow = frame::LogManager::HeldEvents([&] { sentNow = Sent(); });
  nlohmann::json sent = nlohmann::json::array();
  for (const Event& e : sentNow) sent.push_back(ToJson(e));
  nlohmann::json held = nlohmann::json::array();
  for (const auto& h : heldNow) {
    Event e{kAnalytics, h.name, h.hasParam ? h.key : std::string(),
            h.hasParam ? nlohmann::json(h.value) : nullptr};
    held.push_back(ToJson(e));
  }
  return {{"sent", sent}, {"held", held}};
}

void EventRecorder::SetOutputDir(const std::string& dir) {
  RecorderState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.outputDir = dir;
}

void EventRecorder::Clear() {
  RecorderState& s = State();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.sent.clear();
}

}  // namespace services
