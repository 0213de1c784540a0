// The number roll and the animation base that owns its subscriptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "frame/AnimationParam.h"
#include "rounds/AnimationTemplateBase.h"
#include "rounds/NumberRollAnimation.h"

namespace {

using rounds::NumberRollAnimation;
// Checks a number counting up or down in a text, the base class that disposes of what an animation
// subscribed to, and the reading of an ease and duration from JSON. A roll writes its start value
// when it is constructed; after that each engine tick moves it until it reaches the end value, is
// disposed or loses its text. The fixture supplies the engine and the text, and Frames ticks at a
// fixed step, so elapsed time is simply the frame count times kDt. The last two suites need no
// engine.
constexpr float kDt = 1.0f / 60.0f;

class NumberRollTest : public ::testing::Test {
 protected:
  engine::Engine eng;
  engine::Text* text = nullptr;
  std::vector<std::string> shown;  // the text after each frame

  void SetUp() override { text = eng.CreateObject("txt_Number")->AddComponent<engine::Text>(); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      eng.Tick(kDt);
      shown.push_back(text->text);
    }
  }
  // Throws if the text is not a number, so it must not be called while a test has put words there.
  int Shown() const { return std::stoi(text->text); }
};

TEST_F(NumberRollTest, RollsFromStartToEndOverTheDurationAndStops) {
  struct Case {
    int from, to;
    float seconds;
  };
  for (const Case& c : {Case{0, 100, 1.0f}, Case{100, 0, 2.0f}, Case{-30, 45, 0.5f}, Case{5, 6, 1.0f},
                        Case{1000, 999, 0.25f}, Case{7, 3000, 3.0f}}) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to) + " in " + std::to_string(c.seconds));
    shown.clear();
    NumberRollAnimation roll(text, c.from, c.to, c.seconds);
    EXPECT_EQ(Shown(), c.from);
    EXPECT_EQ(roll.mDirIsAdd, c.to >= c.from);
    // The whole frames in the duration, about 60 for one second, and two more for rounding.
    const int limit = static_cast<int>(c.seconds / kDt) + 2;
    int last = c.from, frames = 0;
    // The extra bound ends the loop if a roll never finishes, so the checks below fail instead of
    // the test hanging.
    while (roll.IsRolling() && frames < limit + 5) {
      Frames(1);
      ++frames;
      const int v = Shown();
      // Never past the end, never back.
      if (c.to >= c.from) {
        EXPECT_GE(v, last);
        EXPECT_LE(v, c.to);
      } else {
        EXPECT_LE(v, last);
        EXPECT_GE(v, c.to);
      }
      // The value the elapsed time calls for.
      const float t = static_cast<float>(frames) * kDt;
      // A straight line through time: 0 to 100 in one second should stand at 50 after 30 frames.
      const float expected = static_cast<float>(c.from) + t / c.seconds * static_cast<float>(c.to - c.from);
      // The last frame may lie past the duration, so the expected value is clamped to the end. The
      // tolerance is one frame's step plus one for rounding to a whole number: for 0 to 100 in one
      // second about 1.67 + 1.
      EXPECT_NEAR(v, c.to >= c.from ? std::min<float>(expected, c.to) : std::max<float>(expected, c.to),
                  std::abs(c.to - c.from) * kDt / c.seconds + 1.0f);
      last = v;
    }
    EXPECT_FALSE(roll.IsRolling());
    EXPECT_EQ(Shown(), c.to);
    EXPECT_LE(frames, limit);
    EXPECT_GE(frames, limit - 3);
    // Ended: later frames change nothing.
    text->SetText("left alone");
    // A roll still subscribed would overwrite these words with a number.
    Frames(3);
    EXPECT_EQ(text->text, "left alone");
  }
}

TEST_F(NumberRollTest, ARollToTheSameNumberEndsAtTheFirstFrame) {
  NumberRollAnimation roll(text, 10, 10, 1.0f);
  EXPECT_EQ(text->text, "10");
  // Even with nothing to count, a roll ends in a frame and not in its constructor; it does not
  // wait out its duration.
  EXPECT_TRUE(roll.IsRolling());
  Frames(1);
  EXPECT_FALSE(roll.IsRolling());
  EXPECT_EQ(text->text, "10");
}

TEST_F(NumberRollTest, ARollDownFromAHundredOverTwoSecondsPassesFiftyNearOneSecond) {
  NumberRollAnimation roll(text, 100, 0, 2.0f);
  // 59 frames are about 0.983 seconds, where the value is about 50.8, so the text must still show
  // more than 50. Two frames later it is about 49.2. The last 62 bring the total to 123, past the
  // 120 frames of the roll.
  Frames(59);
  EXPECT_GT(Shown(), 50);
  Frames(2);
  EXPECT_LE(Shown(), 50);
  EXPECT_GE(Shown(), 48);
  Frames(62);
  EXPECT_EQ(Shown(), 0);
  EXPECT_FALSE(roll.IsRolling());
}

TEST_F(NumberRollTest, ANonPositiveDurationJumpsToTheEnd) {
  NumberRollAnimation roll(text, 3, 80, 0.0f);
  Frames(1);
  EXPECT_EQ(Shown(), 80);
  EXPECT_FALSE(roll.IsRolling());
}

TEST_F(NumberRollTest, DisposeStopsTheRollWhereItIs) {
  NumberRollAnimation roll(text, 0, 600, 1.0f);
  Frames(30);
  const std::string mid = text->text;
  ASSERT_NE(mid, "0");
  ASSERT_NE(mid, "600");
  roll.Dispose();
  // 30 and 40 frames together exceed the 60 of the full roll, so one that was still running would
  // have reached 600.
  Frames(40);
  EXPECT_EQ(text->text, mid);
}

TEST_F(NumberRollTest, AnAnimationDestroyedMidRollLeavesNothingRunning) {
  auto roll = std::make_unique<NumberRollAnimation>(text, 0, 600, 1.0f);
  Frames(10);
  const std::string mid = text->text;
  roll.reset();
  Frames(80);
  EXPECT_EQ(text->text, mid);
  // An entry left in the scheduler would outlive the roll it belongs to.
  EXPECT_EQ(eng.scheduler.Count(), 0u);
}

TEST_F(NumberRollTest, ATextDestroyedMidRollIsLeftAlone) {
  NumberRollAnimation roll(text, 0, 600, 1.0f);
  Frames(10);
  eng.Destroy(text->gameObject());
  // Ticks the engine directly, because Frames reads the text, which no longer exists.
  for (int i = 0; i < 80; ++i) eng.Tick(kDt);
  EXPECT_FALSE(roll.IsRolling());
}

// Records its id on each Dispose, so the log shows both order and repeats. It keeps a reference to
// the log, which must outlive it.
class CountingDisposable : public rounds::IDisposable {
 public:
  CountingDisposable(std::vector<int>& log, int id) : mLog(log), mId(id) {}
  void Dispose() override { mLog.push_back(mId); }

 private:
  std::vector<int>& mLog;
  int mId;
};

TEST(AnimationTemplateBaseTest, DisposesInTheOrderAddedOnceAndIgnoresNull) {
  std::vector<int> log;
  {
    rounds::AnimationTemplateBase anim;
    anim.AddDisposable(std::make_shared<CountingDisposable>(log, 1));
    anim.AddDisposable(nullptr);
    anim.AddDisposable(std::make_shared<CountingDisposable>(log, 2));
    anim.AddDisposable(std::make_shared<CountingDisposable>(log, 3));
    // Four were added, but the null one is not stored.
    EXPECT_EQ(anim.mDisposables.size(), 3u);
    anim.Dispose();
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(anim.mDisposables.empty());
    // The first Dispose emptied the list, so a second one finds nothing to dispose of again.
    anim.Dispose();
    EXPECT_EQ(log.size(), 3u);
    anim.AddDisposable(std::make_shared<CountingDisposable>(log, 4));
  }
  // The one added after the first Dispose goes with the animation.
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
}

TEST(AnimationParamTest, ReadsTheEaseAndDurationOfALayout) {
  frame::AnimationParam p;
  EXPECT_TRUE(p.Read(nlohmann::json::parse(R"({"AnimationCurve": "InOutQuart", "Duration": 0.4})")));
  EXPECT_EQ(p.AnimationCurve, engine::Ease::InOutQuart);
  EXPECT_FLOAT_EQ(p.Duration, 0.4f);
  struct Bad {
    const char* json;
  };
  for (const Bad& b : {Bad{R"({"AnimationCurve": "Wobbly"})"}, Bad{R"({"AnimationCurve": 3})"},
                       Bad{R"({"Duration": "long"})"}, Bad{R"({"Duration": -1})"}, Bad{"[]"}}) {
    // Starts as a copy of the good values, so a rejected read that had changed a field would show
    // up against p.
    frame::AnimationParam q = p;
    EXPECT_FALSE(q.Read(nlohmann::json::parse(b.json))) << b.json;
    EXPECT_EQ(q.AnimationCurve, p.AnimationCurve) << b.json;
    EXPECT_FLOAT_EQ(q.Duration, p.Duration) << b.json;
  }
}

}  // namespace
