// The message box of the game screen, opened and closed through the event bus.
#include <sstream>

#include "GameScreenFixture.h"
#include "frame/EventManager.h"
#include "frame/NexmoorEvents.h"
#include "rounds/CommonMsgPanel.h"

namespace roundstest {
namespace {

using frame::NexmoorEvents;

// Drives the message box of the game screen by show and hide events and reads back what the player
// would see. Send puts an event on the bus and runs a frame; Tap then presses OK through the
// engine's hit test, so the button has to lie uncovered. The tests follow the text into the box,
// the hold it puts on a running round, and what OK does with an action, without one, and before
// the box was ever initialised. The line breaking is also checked on its own, without a screen.
class MessagePanelTest : public GameScreenTest {
 protected:
  void Send(bool show, const std::string& title, const std::string& content, std::function<void()> cb) {
    frame::EventManager::Send(NexmoorEvents::CommonMessagePanel(show, title, content, std::move(cb)));
    Frames(1);
  }
};

TEST_F(MessagePanelTest, AnEventOpensItWithTitleAndContentAndAnotherClosesIt) {
  Open();
  Send(true, "Tips", "Is the latest date", nullptr);
  ASSERT_TRUE(Active("pnl_CommonMsg"));
  EXPECT_EQ(TextOf("pnl_CommonMsg/TextTitle"), "Tips");
  EXPECT_EQ(TextOf("pnl_CommonMsg/TextContent"), "Is the latest date");
  Send(false, "", "", nullptr);
  EXPECT_FALSE(Active("pnl_CommonMsg"));
}

TEST_F(MessagePanelTest, ALongMessageIsBrokenIntoLinesThatFitTheBox) {
  Open();
  const std::string path = "/home/player/.local/share/Nexmoor/Quorbit/save.db.unreadable";
  const std::string msg =
      "Earlier progress could not be read. The old save file is kept as " + path + " and a new game begins.";
  Send(true, "Tips", msg, nullptr);
  const std::string shown = TextOf("pnl_CommonMsg/TextContent");
  engine::GameObject* box = Obj("pnl_CommonMsg/TextContent");
  ASSERT_NE(box, nullptr);
  const auto* t = box->GetComponent<engine::Text>();
  // The characters one line can hold: the box's width over the estimated width of a letter,
  // rounded down. The message is plain ASCII, so the byte count of a line below equals its letter
  // count.
  const size_t fits = static_cast<size_t>(box->size.x / (t->fontSize * rounds::CommonMsgPanel::kCharWidth));
  std::string joined, line;
  std::istringstream lines(shown);
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_LE(line.size(), fits) << line;
    // getline has already dropped the line break, and a break may have replaced a space, so the
    // two texts can only be compared with their spaces removed.
    joined += line;
  }
  EXPECT_GE(count, 3);
  // Nothing is lost: without the breaks (and the spaces they replaced) it is the message.
  std::string plain;
  for (char c : msg)
    if (c != ' ') plain += c;
  std::string back;
  for (char c : joined)
    if (c != ' ') back += c;
  EXPECT_EQ(back, plain);
  // The path has no spaces, so it can only be broken inside itself, and the break has to come
  // right after a slash.
  EXPECT_NE(shown.find("/\n"), std::string::npos) << "a path breaks after a '/':\n" << shown;
}

// A notice in the middle of a round ("progress cannot be saved") must not let rows rise behind it.
TEST_F(MessagePanelTest, TheBoxHoldsARunningRoundUntilItIsClosedEitherWay) {
  struct Case {
    const char* name;
    bool closeByOk;
  };
  for (Case c : {Case{"OK", true}, Case{"a hide event", false}}) {
    SCOPED_TRACE(c.name);
    Open();
    ASSERT_FALSE(logic->isGamePaused);
    Send(true, "Tips", "Your progress cannot be saved right now.", nullptr);
    // Read after the frame that Send runs, when the box is already open, so any later change means
    // the board moved behind it.
    const float timer = logic->curLevelTimer;
    Seconds(2);
    EXPECT_TRUE(logic->isGamePaused);
    EXPECT_FLOAT_EQ(logic->curLevelTimer, timer) << "the round ran behind the box";
    if (c.closeByOk)
      Tap("btn_ConfirmCallback");
    else
      Send(false, "", "", nullptr);
    // The round needs frames of its own after the close, or the timer could not have passed the
    // stored value.
    Frames(2);
    EXPECT_FALSE(Active("pnl_CommonMsg"));
    EXPECT_FALSE(logic->isGamePaused);
    EXPECT_GT(logic->curLevelTimer, timer);
    // Closing it does not free a board that something else still holds.
    logic->ShowGamePausedPanel();
    // The pause panel holds the board as well, so closing the box may end only the box's own hold.
    // The tap also requires the box to be drawn above the pause panel.
    Send(true, "Tips", "Another notice", nullptr);
    Tap("btn_ConfirmCallback");
    Frames(2);
    EXPECT_TRUE(logic->isGamePaused);
    // The pause panel is still open here, so the second case gets a new engine and player record.
    // The framework's own TearDown then ends the last SetUp. Until the next Open, logic still
    // points into the old world.
    TearDown();
    SetUp();
  }
}

TEST(MessageWrap, ShortTextsAndTextsWithBreaksStayAsTheyAre) {
  using rounds::CommonMsgPanel;
  EXPECT_EQ(CommonMsgPanel::WrapToLines("Is the latest date", 30), "Is the latest date");
  // A text that already has a break is returned untouched, even though its second line is 29
  // letters long and the limit is 10.
  EXPECT_EQ(CommonMsgPanel::WrapToLines("one\ntwo three four five six seven", 10),
            "one\ntwo three four five six seven");
  // "aaaa bbbb" is exactly 9 letters, so a line may fill the limit completely, and the space at
  // the break disappears.
  EXPECT_EQ(CommonMsgPanel::WrapToLines("aaaa bbbb cccc dddd", 9), "aaaa bbbb\ncccc dddd");
  // Without a space to break at, 20 letters are cut hard at the limit: 8, 8 and 4.
  EXPECT_EQ(CommonMsgPanel::WrapToLines("abcdefghijklmnopqrst", 8), "abcdefgh\nijklmnop\nqrst");
  // A multi-byte letter is never cut in two.
  EXPECT_EQ(CommonMsgPanel::WrapToLines("abcdefg\xC3\xA9xyz", 8), "abcdefg\n\xC3\xA9xyz");
}

TEST_F(MessagePanelTest, OkClosesABoxWithoutActionAndLeavesOneWithAnActionOpen) {
  Open();
  Send(true, "Tips", "Nothing to do", nullptr);
  Tap("btn_ConfirmCallback");
  EXPECT_FALSE(Active("pnl_CommonMsg"));
  EXPECT_EQ(fake.facadeSounds, 1);
  EXPECT_EQ(rec.events.back(), (Event{"analytics", "CommonMessagePanelClickOK", "IAP", 1}));

  int runs = 0;
  // A box with an action leaves the closing to that action, so OK can be pressed again and runs it
  // each time.
  Send(true, "Tips", "Something to do", [&runs] { ++runs; });
  Tap("btn_ConfirmCallback");
  Tap("btn_ConfirmCallback");
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(Active("pnl_CommonMsg"));
  // One click on the first box and two on the second: a click is reported whether or not there is
  // an action.
  EXPECT_EQ(rec.Count("CommonMessagePanelClickOK"), 3);
}

TEST_F(MessagePanelTest, AnActionMayCloseTheBoxItself) {
  Open();
  Send(true, "Tips", "Close me",
       [] { frame::EventManager::Send(NexmoorEvents::CommonMessagePanel(false, "", "", nullptr)); });
  Tap("btn_ConfirmCallback");
  EXPECT_FALSE(Active("pnl_CommonMsg"));
}

// SetActive shows the box without an event, so mOKAction keeps its initial value. That value is
// not empty, and OK therefore takes the path of a box with an action, which does not close it.
TEST_F(MessagePanelTest, BeforeItsFirstInitialisationOkRunsTheSharedNoOpAndStaysOpen) {
  Open();
  auto* box = Comp<rounds::CommonMsgPanel>("pnl_CommonMsg");
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(static_cast<bool>(box->mOKAction));
  Obj("pnl_CommonMsg")->SetActive(true);
  Frames(1);
  Tap("btn_ConfirmCallback");
  EXPECT_TRUE(Active("pnl_CommonMsg"));
}

// The order is the reverse of the event's, which has the title first. Both are strings, so swapped
// arguments would still compile.
TEST_F(MessagePanelTest, InitTakesTheContentFirst) {
  Open();
  auto* box = Comp<rounds::CommonMsgPanel>("pnl_CommonMsg");
  box->InitCommonMsgPanel("the content", "the title", nullptr);
  EXPECT_EQ(TextOf("pnl_CommonMsg/TextTitle"), "the title");
  EXPECT_EQ(TextOf("pnl_CommonMsg/TextContent"), "the content");
  EXPECT_FALSE(static_cast<bool>(box->mOKAction));
}

}  // namespace
}  // namespace roundstest
