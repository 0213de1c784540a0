/*
 * Checks the framework's extension helpers: random choice with and without weights, integer
 * parsing, conditional and indexed calls, null tests, showing and hiding, a tween's completion as
 * a stream, and the framework log. The random tests seed the engine's generator and a second one
 * alike, so each draw is known in advance and the helper's answer can be compared exactly. Tests
 * that need an engine or count logged errors share a fixture that switches the static log flag on
 * and puts it back afterwards. The pure helpers run without an engine.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/NexmoorAPIExtension.h"
#include "frame/NexmoorLog.h"
#include "tests/common/LogText.h"

using NexmoorFramework::NexmoorAPIExtension;
using NexmoorFramework::NexmoorLog;

namespace {

// The error text the weighted draws log when there is nothing to draw. CountLogged looks for it,
// so it has to match the logged wording.
constexpr const char* kWeightError = "权值计算有误...";

// A component without behaviour, so that the null tests and Show and Hide have something real on
// an object to work with.
class Marker : public engine::Component {
  QB_COMPONENT(Marker)
};

using testkit::CountLogged;

// A fresh engine with a known generator, and the framework log switched on so that its
// errors can be seen.
class ApiExtensionTest : public ::testing::Test {
 protected:
  // Saves the flag before changing it, since it is static and outlives the test. The capture is
  // emptied so that error counts start from zero.
  void SetUp() override {
    mWasEnabled = NexmoorLog::enabled;
    NexmoorLog::enabled = true;
    engine::Log::ClearCapture();
    engine.random.Seed(kSeed);
  }
  void TearDown() override { NexmoorLog::enabled = mWasEnabled; }

  // The twin generators in the tests start from this seed too; with different seeds the predicted
  // draws would no longer match.
  static constexpr uint64_t kSeed = 424242;
  engine::Engine engine;

 private:
  bool mWasEnabled = false;
};

}  // namespace

// ---- Weighted choice ---------------------------------------------------------------------

TEST(WeightPosition, EachPositionOwnsAHalfOpenRange) {
  // The running totals are 15, 75 and 100, so draw 14 still gives position 0, draw 15 gives 1 and
  // draw 75 gives 2.
  const std::vector<int> weights = {15, 60, 25};
  for (int draw = 0; draw < 100; ++draw) {
    int want = draw < 15 ? 0 : draw < 75 ? 1 : 2;
    EXPECT_EQ(NexmoorAPIExtension::WeightPosition(weights, draw), want) << "draw " << draw;
  }
  // The total itself and a negative draw belong to no position.
  EXPECT_EQ(NexmoorAPIExtension::WeightPosition(weights, 100), -1);
  EXPECT_EQ(NexmoorAPIExtension::WeightPosition(weights, -1), -1);
  // A zero weight owns nothing; the next position starts where it would have.
  EXPECT_EQ(NexmoorAPIExtension::WeightPosition({0, 5, 0, 5}, 0), 1);
  // The first 5 owns draws 0 to 4, so draw 5 passes the zero at index 2 and lands on index 3.
  EXPECT_EQ(NexmoorAPIExtension::WeightPosition({0, 5, 0, 5}, 5), 3);
}

TEST_F(ApiExtensionTest, WeightedDrawUsesOneSharedDrawBelowTheTotal) {
  const std::vector<int> weights = {15, 60, 25};
  engine::Random twin(kSeed);  // the same sequence the engine's generator will give
  int seen[3] = {0, 0, 0};
  for (int i = 0; i < 2000; ++i) {
    // The weights add up to 100, so the draws run from 0 to 99. The twin makes one call for each
    // weighted draw; if the helper took more or fewer numbers, the two sequences would drift
    // apart.
    int draw = twin.Range(0, 100);
    int pos = NexmoorAPIExtension::GetRandomWithWeight(weights);
    // A mismatch ends the test here, so a stray -1 is not used as an index into seen.
    ASSERT_EQ(pos, NexmoorAPIExtension::WeightPosition(weights, draw)) << "draw " << draw;
    ++seen[pos];
  }
  // Roughly 15 / 60 / 25 %.
  EXPECT_NEAR(seen[0], 300, 80);
  // The shares of 2000 draws are 300, 1200 and 500, with standard deviations of about 16, 22 and
  // 19, so each margin is about five of them. The fixed seed keeps the outcome the same on each
  // run.
  EXPECT_NEAR(seen[1], 1200, 120);
  EXPECT_NEAR(seen[2], 500, 100);
  EXPECT_EQ(CountLogged(engine::LogLevel::Error, kWeightError), 0);
}

TEST_F(ApiExtensionTest, SingleWeightAlwaysWins) {
  for (int i = 0; i < 50; ++i) EXPECT_EQ(NexmoorAPIExtension::GetRandomWithWeight(std::vector<int>{100}), 0);
  EXPECT_EQ(CountLogged(engine::LogLevel::Error, kWeightError), 0);
}

TEST_F(ApiExtensionTest, NothingToDrawGivesMinusOneAndAnError) {
  // No weights, one zero and several zeros all add up to zero, which leaves no range to draw from.
  const std::vector<std::vector<int>> cases = {{}, {0}, {0, 0, 0}};
  for (const auto& weights : cases) {
    // Cleared for each case, so that the count of 1 below is that case's own error.
    engine::Log::ClearCapture();
    EXPECT_EQ(NexmoorAPIExtension::GetRandomWithWeight(weights), -1) << weights.size() << " weights";
    EXPECT_EQ(CountLogged(engine::LogLevel::Error, kWeightError), 1);
  }
}

TEST_F(ApiExtensionTest, DictionaryDrawReturnsKeysInInsertionOrder) {
  // Keys deliberately out of sorted order: positions follow insertion, not key value.
  const std::vector<std::pair<int, int>> table = {{7, 15}, {3, 60}, {9, 25}};
  // The key at each position of the table: draw 20 falls at position 1, so the expected key is 3.
  const int keyAt[3] = {7, 3, 9};
  engine::Random twin(kSeed);
  for (int i = 0; i < 500; ++i) {
    int draw = twin.Range(0, 100);
    int want = keyAt[NexmoorAPIExtension::WeightPosition({15, 60, 25}, draw)];
    ASSERT_EQ(NexmoorAPIExtension::GetRandomWithWeight(table), want) << "draw " << draw;
  }
  const std::vector<std::pair<std::string, int>> named = {{"only", 3}};
  // A lone entry of weight 3 owns every draw from 0 to 2, and the key need not be an int.
  EXPECT_EQ(NexmoorAPIExtension::GetRandomWithWeight(named), "only");
}

TEST_F(ApiExtensionTest, EmptyDictionaryGivesADefaultKeyAndAnError) {
  const std::vector<std::pair<int, int>> empty;
  // A default int key is 0 and looks like a real key 0; only the logged error tells the two apart.
  EXPECT_EQ(NexmoorAPIExtension::GetRandomWithWeight(empty), 0);
  EXPECT_EQ(CountLogged(engine::LogLevel::Error, kWeightError), 1);
}

TEST_F(ApiExtensionTest, GetRandomPicksAtAUniformPosition) {
  const std::vector<std::string> list = {"a", "b", "c", "d", "e"};
  engine::Random twin(kSeed);
  for (int i = 0; i < 200; ++i) {
    int pos = twin.Range(0, 5);
    ASSERT_EQ(NexmoorAPIExtension::GetRandom(list), list[static_cast<size_t>(pos)]);
  }
}

// ---- Strings, conditions, lists ------------------------------------------------------------

TEST(ToInt, ReadsDecimal32BitIntegersOnly) {
  struct Case {
    const char* text;
    int32_t want;
  } cases[] = {{"123", 123},
               {"-5", -5},
               {"+7", 7},
               {"  42\t", 42},
               {"007", 7},
               {"2147483647", INT32_MAX},
               {"-2147483648", INT32_MIN},
               {"2147483648", -1},
               {"-2147483649", -1},
               {"99999999999999999999", -1},
               {"", -1},
               {"   ", -1},
               {"-", -1},
               {"12a", -1},
               {"1 2", -1},
               {"0x10", -1},
               {"1.5", -1},
               {"--1", -1}};
  for (const Case& c : cases)
    EXPECT_EQ(NexmoorAPIExtension::ToInt(c.text, -1), c.want) << '"' << c.text << '"';
  // Another fallback shows that the caller's value is returned, not a fixed -1.
  EXPECT_EQ(NexmoorAPIExtension::ToInt("nope", 77), 77);
}

TEST(Do, RunsTheActionOnlyWhenTheConditionHolds) {
  int runs = 0;
  EXPECT_TRUE(NexmoorAPIExtension::Do(true, [&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  // The result reports the condition, and runs staying at 1 shows that the action was skipped.
  EXPECT_FALSE(NexmoorAPIExtension::Do(false, [&] { ++runs; }));
  EXPECT_EQ(runs, 1);
}

TEST(ForEach, RereadsTheLengthBeforeEveryCall) {
  std::vector<int> list = {10, 20};
  std::vector<std::pair<int, int>> calls;
  NexmoorAPIExtension::ForEach(list, [&](int i, int v) {
    calls.push_back({i, v});
    // v is a copy, so it survives push_back moving the list's storage. The calls for 10 and 20
    // append 11 and 21; the size is then 4 and the growth ends.
    if (list.size() < 4) list.push_back(v + 1);  // grows while walking: the new items are visited
  });
  const std::vector<std::pair<int, int>> grown = {{0, 10}, {1, 20}, {2, 11}, {3, 21}};
  EXPECT_EQ(calls, grown);

  calls.clear();
  list = {1, 2, 3, 4};
  NexmoorAPIExtension::ForEach(list, [&](int i, int v) {
    calls.push_back({i, v});
    // Three items are left after index 0 and two after index 1, so index 2 is already past the end
    // and 3 and 4 are not visited.
    list.pop_back();  // shrinks: the walk stops early
  });
  const std::vector<std::pair<int, int>> shrunk = {{0, 1}, {1, 2}};
  EXPECT_EQ(calls, shrunk);
}

TEST_F(ApiExtensionTest, NullTestsAndShowHide) {
  engine::GameObject* go = engine.CreateObject("holder");
  Marker* marker = go->AddComponent<Marker>();
  Marker* none = nullptr;
  EXPECT_TRUE(NexmoorAPIExtension::IsNull(none));
  EXPECT_FALSE(NexmoorAPIExtension::IsNotNull(none));
  EXPECT_TRUE(NexmoorAPIExtension::IsNotNull(marker));
  EXPECT_TRUE(NexmoorAPIExtension::IsNull(std::optional<int>()));
  // Presence counts, not the value: an optional holding 0 is not null.
  EXPECT_TRUE(NexmoorAPIExtension::IsNotNull(std::optional<int>(0)));
  EXPECT_TRUE(NexmoorAPIExtension::IsNull(std::shared_ptr<int>()));

  // Hide and Show act on the object that carries the component, so it is go's own active flag that
  // changes.
  NexmoorAPIExtension::Hide(marker);
  EXPECT_FALSE(go->activeSelf());
  NexmoorAPIExtension::Show(marker);
  EXPECT_TRUE(go->activeSelf());
  NexmoorAPIExtension::Hide(marker->SelfRef<Marker>());
  EXPECT_FALSE(go->activeSelf());
  NexmoorAPIExtension::Show(none);  // nothing to show: no effect, no crash
  NexmoorAPIExtension::Hide(engine::Ref<Marker>());
}

// ---- A tween's completion as a stream ----------------------------------------------------------

class TweenStreamTest : public ApiExtensionTest {
 protected:
  // Starts a tween from 0 to 1 that writes each step into value, so that a test can see how far it
  // got.
  engine::TweenHandle Tween(float seconds) {
    return engine.tweens.Float(0, 1, seconds, [this](float v) { value = v; });
  }
  // Advances the engine in steps of 0.1 seconds. Because t is a rounded sum the step count may be
  // one off, so the tests leave slack around a tween's end.
  void Run(float seconds) {
    for (float t = 0; t < seconds; t += 0.1f) engine.Tick(0.1f);
  }
  float value = 0;
};

TEST_F(TweenStreamTest, EmitsTheTweenOnceThenEnds) {
  engine::TweenHandle t = Tween(0.3f);
  int own = 0;
  t.OnComplete([&own] { ++own; });
  std::vector<uint64_t> emitted;
  int ended = 0;
  auto sub = NexmoorAPIExtension::OnCompleteAsObservable(t).Subscribe(
      [&](engine::TweenHandle h) {
        EXPECT_EQ(ended, 0) << "the value comes before the end";
        emitted.push_back(h.Id());
      },
      [&] { ++ended; });
  // A third of the way through the 0.3 seconds nothing may have been emitted; the longer run that
  // follows goes well past the end.
  Run(0.1f);
  EXPECT_TRUE(emitted.empty());
  Run(1.0f);
  ASSERT_EQ(emitted.size(), 1u);
  EXPECT_EQ(emitted[0], t.Id());
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(own, 0) << "subscribing replaces the tween's own completion callback";
  EXPECT_FLOAT_EQ(value, 1.0f);
  sub.Dispose();  // after the end: nothing left to kill
  EXPECT_TRUE(sub.IsDisposed());
}

TEST_F(TweenStreamTest, EndingEarlyKillsTheTweenWithoutCompleting) {
  engine::TweenHandle t = Tween(1.0f);
  int emitted = 0, ended = 0;
  auto sub = NexmoorAPIExtension::OnCompleteAsObservable(t).Subscribe([&](engine::TweenHandle) { ++emitted; },
                                                                      [&] { ++ended; });
  Run(0.3f);
  EXPECT_FALSE(sub.IsDisposed());
  // Disposing while the tween still runs kills it at once, without waiting for another tick.
  sub.Dispose();
  EXPECT_FALSE(t.IsActive());
  // Runs beyond the one second the tween would have needed, so a completion still pending would
  // show in the counters.
  Run(2.0f);
  EXPECT_EQ(emitted, 0);
  EXPECT_EQ(ended, 0);
  EXPECT_LT(value, 1.0f) << "killed where it was, not jumped to the end";
}

// ---- The framework log -------------------------------------------------------------------------

TEST(NexmoorLogTest, StringBuildJoinsWithNothingBetween) {
  // A null char pointer, a literal nullptr and an empty optional are different types, and each
  // must add nothing to the text.
  const char* missing = nullptr;
  EXPECT_EQ(NexmoorLog::StringBuild("Radom ", 7, " => ", 0.25), "Radom 7 => 0.25");
  EXPECT_EQ(NexmoorLog::StringBuild("a", missing, nullptr, std::string("b"), std::optional<int>()), "ab");
  EXPECT_EQ(NexmoorLog::StringBuild(), "");
  // Booleans are spelled out with a capital, unlike the 1 and 0 a C++ stream writes by default.
  EXPECT_EQ(NexmoorLog::StringBuild(true, false), "TrueFalse");
  // All fifteen digits must survive; a stream's default precision of six would give 0.235344.
  EXPECT_EQ(NexmoorLog::StringBuild(0.235344451247542), "0.235344451247542");
}

TEST(NexmoorLogTest, SilentWhileSwitchedOff) {
  // There is no fixture here to restore the flag, so it is saved and put back by hand.
  bool was = NexmoorLog::enabled;
  NexmoorLog::enabled = false;
  int sinkCalls = 0;
  // The lambda refers to a local counter, so the sink must be removed before the test returns.
  int sink = engine::Log::AddSink([&](engine::LogLevel, const std::string&) { ++sinkCalls; });
  engine::Log::ClearCapture();
  NexmoorLog::Log("info ", 1);
  NexmoorLog::LogWarning("warning ", 2);
  NexmoorLog::LogError("error ", 3);
  EXPECT_EQ(sinkCalls, 0);
  EXPECT_TRUE(engine::Log::Captured().empty());

  NexmoorLog::enabled = true;
  NexmoorLog::Log("info ", 1);
  NexmoorLog::LogWarning("warning ", 2);
  NexmoorLog::LogError("error ", 3);
  // Sink and flag are put back before the checks, because a failing ASSERT leaves the function and
  // would skip the cleanup.
  engine::Log::RemoveSink(sink);
  NexmoorLog::enabled = was;
  // Three and not six: messages logged while switched off are dropped, not kept for later.
  EXPECT_EQ(sinkCalls, 3);
  auto lines = engine::Log::Captured();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].level, engine::LogLevel::Info);
  EXPECT_EQ(lines[0].text, "info 1");
  EXPECT_EQ(lines[1].level, engine::LogLevel::Warning);
  EXPECT_EQ(lines[1].text, "warning 2");
  EXPECT_EQ(lines[2].level, engine::LogLevel::Error);
  EXPECT_EQ(lines[2].text, "error 3");
}
