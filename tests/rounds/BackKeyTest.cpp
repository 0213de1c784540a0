// Escape and Back on the game screen, press by press: one frame's presses act once, presses in
// later frames act on whatever is on top by then, as taps on the close buttons would.
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "frame/BackKeyRule.h"

namespace roundstest {
namespace {

class BackKeyTest : public GameScreenTest {
 protected:
  void SetUp() override {
    GameScreenTest::SetUp();
    eng->Find("GameManager")->AddComponent<frame::BackKeyRule>();
  }
  // All of them in one frame.
  void Press(std::initializer_list<const char*> keys) {
    for (const char* k : keys) eng->PushKey(k);
    Frames(1);
  }
  std::string Open() const {
    std::string s;
    for (const char* p : {"pnl_GamePause", "pnl_Score", "pnl_RateUs", "pnl_RewardAd"})
      if (Active(p)) s += std::string(s.empty() ? "" : " ") + p;
    return s.empty() ? "none" : s;
  }
};

TEST_F(BackKeyTest, PressesThatArriveInOneFrameActOnce) {
  const std::vector<std::vector<const char*>> frames = {
      {"escape", "escape"}, {"escape", "back"}, {"back", "back", "escape"}};
  for (const auto& keys : frames) {
    SCOPED_TRACE(std::string(keys[0]) + " and " + std::to_string(keys.size() - 1) + " more");
    GameScreenTest::Open();
    const int pauses = rec.Count("ClickPauseButton");
    const size_t sounds = rec.effects.size();
    for (const char* k : keys) eng->PushKey(k);
    Frames(1);
    EXPECT_EQ(Open(), "pnl_GamePause") << "a second press in the frame closed what the first opened";
    EXPECT_EQ(rec.Count("ClickPauseButton"), pauses + 1);
    EXPECT_EQ(rec.effects.size(), sounds + 1);
    // And on the open panel: closed once, not opened again.
    for (const char* k : keys) eng->PushKey(k);
    Frames(1);
    EXPECT_EQ(Open(), "none");
    EXPECT_FALSE(logic->isGamePaused);
    EXPECT_EQ(rec.Count("ClickPauseButton"), pauses + 1);
    Frames(1);
    eng->Destroy(Scene());
    Frames(1);
  }
}

TEST_F(BackKeyTest, PressesInFollowingFramesGoDownOneLevelEach) {
  // The rate prompt over the score panel of round 4: one press closes the prompt, the next meets
  // the score panel's choices and does nothing.
  pd().userRoundCount = 3;
  GameScreenTest::Open();
  logic->ShowGameEndAnim();
  Seconds(4);
  ASSERT_EQ(Open(), "pnl_Score pnl_RateUs");
  Press({"escape"});
  EXPECT_EQ(Open(), "pnl_Score");
  EXPECT_EQ(rec.Count("ClickCloseRatePanel"), 1);
  Press({"back"});
  Press({"escape"});
  EXPECT_EQ(Open(), "pnl_Score");
  EXPECT_TRUE(logic->isGamePaused);
}

TEST_F(BackKeyTest, TheRoundIsPausedOnlyWhileItRuns) {
  GameScreenTest::Open();
  // Held without a panel: the grey-out of the round's end, before its score panel.
  logic->ShowGameEndAnim();
  Frames(2);
  Press({"escape"});
  EXPECT_EQ(Open(), "none");
  EXPECT_EQ(rec.Count("ClickPauseButton"), 0);
  // Running again in a new round: the pause panel opens, then closes, press by press.
  logic->StartGame();
  Frames(2);
  ASSERT_FALSE(logic->isGamePaused);
  Press({"back"});
  EXPECT_EQ(Open(), "pnl_GamePause");
  Press({"back"});
  EXPECT_EQ(Open(), "none");
  EXPECT_FALSE(logic->isGamePaused);
}

}  // namespace
}  // namespace roundstest
