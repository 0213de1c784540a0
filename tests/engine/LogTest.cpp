/*
 * Checks the log's three outlets: stderr, the in-memory capture and the registered sinks. Log
 * keeps its state in static functions shared by the whole process, so the fixture silences stderr
 * and clears the capture before each test and puts things back afterwards. Tests write lines, then
 * compare the captured entries or what their sinks received.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"

using engine::Log;
using engine::LogEntry;
using engine::LogLevel;

namespace {

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::SetStderr(false);
    Log::ClearCapture();
  }
  void TearDown() override {
    // Sinks hold references to locals of the test body, which are gone by now, so they must be
    // removed before anything else is logged. Removing an id twice does no harm.
    for (int id : sinks) Log::RemoveSink(id);
    Log::SetStderr(true);
    Log::ClearCapture();
  }
  int AddSink(Log::Sink s) {
    int id = Log::AddSink(std::move(s));
    sinks.push_back(id);
    return id;
  }
  std::vector<int> sinks;
};

TEST_F(LogTest, StderrLinesCarryTheLevel) {
  // SetUp switched stderr off, so it has to be on again before the output is compared. An empty
  // message still prints its level, a space and a line end.
  Log::SetStderr(true);
  ::testing::internal::CaptureStderr();
  Log::Info("loaded scene 1");
  Log::Warning("pool \"Block\" is empty");
  Log::Error("no such prefab");
  Log::Write(LogLevel::Info, "");
  std::string out = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(out,
            "[info] loaded scene 1\n[warning] pool \"Block\" is empty\n[error] no such prefab\n[info] \n");

  Log::SetStderr(false);
  ::testing::internal::CaptureStderr();
  Log::Error("quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // Still captured while stderr is off.
  auto captured = Log::Captured();
  ASSERT_FALSE(captured.empty());
  EXPECT_EQ(captured.back().text, "quiet");
}

TEST_F(LogTest, LevelNames) {
  EXPECT_STREQ(engine::LogLevelName(LogLevel::Info), "info");
  EXPECT_STREQ(engine::LogLevelName(LogLevel::Warning), "warning");
  EXPECT_STREQ(engine::LogLevelName(LogLevel::Error), "error");
}

TEST_F(LogTest, CaptureKeepsOrderAndClears) {
  Log::Info("a");
  Log::Warning("b");
  Log::Error("c");
  auto c = Log::Captured();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].level, LogLevel::Info);
  EXPECT_EQ(c[0].text, "a");
  EXPECT_EQ(c[1].level, LogLevel::Warning);
  EXPECT_EQ(c[1].text, "b");
  EXPECT_EQ(c[2].level, LogLevel::Error);
  EXPECT_EQ(c[2].text, "c");
  Log::ClearCapture();
  EXPECT_TRUE(Log::Captured().empty());
  Log::Info("d");
  ASSERT_EQ(Log::Captured().size(), 1u);
}

TEST_F(LogTest, CaptureKeepsTheLastTenThousand) {
  for (int i = 0; i < 10250; ++i) Log::Info(std::to_string(i));
  auto c = Log::Captured();
  ASSERT_EQ(c.size(), 10000u);
  // Of 10250 lines the oldest 250, numbered 0 to 249, are dropped.
  EXPECT_EQ(c.front().text, "250");
  EXPECT_EQ(c.back().text, "10249");
}

TEST_F(LogTest, SinksReceiveEveryLineUntilRemoved) {
  std::vector<std::pair<LogLevel, std::string>> a, b;
  int ida = AddSink([&](LogLevel l, const std::string& t) { a.emplace_back(l, t); });
  AddSink([&](LogLevel l, const std::string& t) { b.emplace_back(l, t); });
  Log::Warning("one");
  Log::RemoveSink(ida);
  Log::Error("two");
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], std::make_pair(LogLevel::Warning, std::string("one")));
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[1], std::make_pair(LogLevel::Error, std::string("two")));
  Log::RemoveSink(12345);  // unknown ids are ignored
}

// A sink that logs or removes itself must neither deadlock nor loop.
TEST_F(LogTest, SinkMayLogAndRemoveItself) {
  int calls = 0;
  int id = 0;
  // The lambda captures id by reference because AddSink returns it only after the lambda exists.
  // "echo first" is captured but not handed back to this sink, so calls stays at 1, and "second"
  // finds the sink removed.
  id = AddSink([&](LogLevel, const std::string& t) {
    ++calls;
    Log::Info("echo " + t);
    Log::RemoveSink(id);
  });
  Log::Info("first");
  Log::Info("second");
  EXPECT_EQ(calls, 1);
  auto c = Log::Captured();
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].text, "first");
  EXPECT_EQ(c[1].text, "echo first");
  EXPECT_EQ(c[2].text, "second");
}

TEST_F(LogTest, ManyThreadsLoseNoLineAndMixNone) {
  // The 8000 lines stay below the capture limit of 10000; a larger product would drop the oldest
  // lines and fail the size check.
  const int threads = 8, lines = 1000;
  std::map<std::string, int> seenBySink;
  // The plain map works only if Log runs sinks one at a time.
  AddSink([&](LogLevel, const std::string& t) { ++seenBySink[t]; });  // unsynchronised on purpose
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([t] {
      for (int i = 0; i < lines; ++i)
        Log::Write(i % 2 ? LogLevel::Warning : LogLevel::Info,
                   "t" + std::to_string(t) + ":" + std::to_string(i));
    });
  for (auto& th : pool) th.join();
  auto c = Log::Captured();
  ASSERT_EQ(c.size(), static_cast<size_t>(threads * lines));
  std::vector<int> next(threads, 0);
  for (const LogEntry& e : c) {
    auto colon = e.text.find(':');
    ASSERT_NE(colon, std::string::npos) << e.text;
    // A line such as "t3:17" gives thread 3 and number 17. Threads may interleave freely, but each
    // one's numbers must rise by one from 0.
    int t = std::stoi(e.text.substr(1, colon - 1));
    int i = std::stoi(e.text.substr(colon + 1));
    EXPECT_EQ(i, next[t]++) << "lines of one thread out of order";
    EXPECT_EQ(e.level, i % 2 ? LogLevel::Warning : LogLevel::Info);
  }
  EXPECT_EQ(seenBySink.size(), static_cast<size_t>(threads * lines));
}

}  // namespace
