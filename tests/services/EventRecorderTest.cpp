/*
 * Checks that events from different senders end up in one recorder, which keeps them in memory
 * and, when it has a directory, appends each as a line of JSON to a file. Events arrive from the
 * three desktop services, from direct calls to the recorder, and from the log manager, which holds
 * events back until analytics is ready. The recorder's dump joins the two groups as "sent" and
 * "held". Recorder and log manager keep static state, so the fixture clears both around every
 * test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "frame/LogManager.h"
#include "services/AnalyticsService.h"
#include "services/DesktopAnalyticsService.h"
#include "services/DesktopAttribution2Service.h"
#include "services/DesktopAttributionService.h"
#include "services/EventRecorder.h"
#include "tests/common/TestAssets.h"

using services::EventRecorder;

namespace {

// Expects one JSON value per line. A malformed line makes the parse throw and fails the test,
// while a file that cannot be opened gives an empty list.
std::vector<nlohmann::json> ReadLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) out.push_back(nlohmann::json::parse(line));
  return out;
}

class EventRecorderTest : public ::testing::Test {
 protected:
  TempAssets dataDir;  // used as the data directory
  void SetUp() override {
    EventRecorder::Clear();
    EventRecorder::SetOutputDir("");
    frame::LogManager::Reset();
  }
  void TearDown() override {
    EventRecorder::Clear();
    EventRecorder::SetOutputDir("");
    frame::LogManager::Reset();
  }
  std::filesystem::path File() const { return dataDir.dir / EventRecorder::kFileName; }
};

TEST_F(EventRecorderTest, EachStandInWritesItsChannelAndShape) {
  engine::Engine engine;
  // The folder is given to the engine and not to the recorder, so finding the file there shows
  // that the recorder asks the engine for it.
  engine.SetDataDir(dataDir.Path());
  services::DesktopAnalyticsService analytics;
  services::DesktopAttributionService attribution("KEY");
  services::DesktopAttribution2Service attribution2;
  analytics.LogEvent("ClickPauseButton");
  analytics.LogEvent("FinishOneRound", "CurScore", 88);
  attribution.SendEvent("login_7D");
  attribution.SendEventWithValue("Score", "7");
  attribution2.SendStartTrialEvent("EnterNewUserTeach", "trailStep", 0);
  attribution2.SendCustomEvent("FinishOneRound", "curScore", 88);

  // Events keep the same four fields and the type of their value: the text "7" stays text, 88
  // stays a number, and 0 is written as 0, whereas an event sent without a value gets null.
  const std::vector<nlohmann::json> expected = {
      {{"channel", "analytics"}, {"name", "ClickPauseButton"}, {"key", ""}, {"value", nullptr}},
      {{"channel", "analytics"}, {"name", "FinishOneRound"}, {"key", "CurScore"}, {"value", 88}},
      {{"channel", "attribution"}, {"name", "login_7D"}, {"key", ""}, {"value", nullptr}},
      {{"channel", "attribution"}, {"name", "Score"}, {"key", ""}, {"value", "7"}},
      {{"channel", "attribution2"}, {"name", "EnterNewUserTeach"}, {"key", "trailStep"}, {"value", 0}},
      {{"channel", "attribution2"}, {"name", "FinishOneRound"}, {"key", "curScore"}, {"value", 88}},
  };
  EXPECT_EQ(ReadLines(File()), expected);
  nlohmann::json dump = EventRecorder::DumpJson();
  EXPECT_EQ(dump["sent"], nlohmann::json(expected));
  EXPECT_EQ(dump["held"], nlohmann::json::array());
}

TEST_F(EventRecorderTest, LinesAreAppendedToWhatIsAlreadyThere) {
  {
    // The unnamed stream closes at the end of the statement, so the old line is on disk before the
    // recorder opens the file. Its newline keeps the next event on a line of its own.
    std::ofstream(File()) << R"({"channel":"analytics","name":"Old","key":"","value":null})"
                          << "\n";
  }
  EventRecorder::SetOutputDir(dataDir.Path());
  EventRecorder::Record(EventRecorder::kAnalytics, "New");
  auto lines = ReadLines(File());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]["name"], "Old");
  EXPECT_EQ(lines[1]["name"], "New");
  // Memory holds only what this process sent.
  ASSERT_EQ(EventRecorder::Sent().size(), 1u);
}

TEST_F(EventRecorderTest, WithoutADataDirectoryEventsStayInMemoryOnly) {
  engine::Engine engine;  // no data directory set
  EventRecorder::Record(EventRecorder::kAttribution, "X");
  EXPECT_EQ(EventRecorder::Sent().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(File()));
  // Also checks the bare file name, so that the event does not land in the working directory
  // instead.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(EventRecorder::kFileName)));
}

TEST_F(EventRecorderTest, TheDumpListsHeldEventsInReplayOrder) {
  // Drops the callback it is given, so the dependency check never finishes and logged events stay
  // held.
  class NeverReady : public services::AnalyticsService {
    void CheckAndFixDependenciesAsync(CheckDone) override {}
    void InitializeApp() override {}
    void LogEvent(const std::string&) override {}
    void LogEvent(const std::string&, const std::string&, int) override {}
  } never;
  services::AnalyticsService::SetCurrent(&never);
  frame::LogManager::InitFirebaseSDK();
  frame::LogManager::LogCommonEvent("B", "CurRound", 2);
  frame::LogManager::LogCommonEvent("A", "", 0);
  frame::LogManager::LogCommonEvent("B", "CurRound", 3);
  // The service is a local object, so the global pointer to it must be cleared before the test
  // returns. The held events are still listed afterwards.
  services::AnalyticsService::SetCurrent(nullptr);
  nlohmann::json held = EventRecorder::DumpJson()["held"];
  // Logged as B, A, B but listed as A, B, B: events are grouped by name, and within one name they
  // keep the order of logging, so 2 comes before 3.
  EXPECT_EQ(held, nlohmann::json::parse(R"([
    {"channel":"analytics","name":"A","key":"","value":null},
    {"channel":"analytics","name":"B","key":"CurRound","value":2},
    {"channel":"analytics","name":"B","key":"CurRound","value":3}])"));
}

}  // namespace
