// The message box of the game screen, opened and closed through the event bus.
#include "GameScreenFixture.h"
#include "frame/EventManager.h"
#include "frame/NexmoorEvents.h"
#include "rounds/CommonMsgPanel.h"

namespace roundstest {
namespace {

using frame::NexmoorEvents;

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

TEST_F(MessagePanelTest, OkClosesABoxWithoutActionAndLeavesOneWithAnActionOpen) {
  Open();
  Send(true, "Tips", "Nothing to do", nullptr);
  Tap("btn_ConfirmCallback");
  EXPECT_FALSE(Active("pnl_CommonMsg"));
  EXPECT_EQ(fake.facadeSounds, 1);
  EXPECT_EQ(rec.events.back(), (Event{"analytics", "CommonMessagePanelClickOK", "IAP", 1}));

  int runs = 0;
  Send(true, "Tips", "Something to do", [&runs] { ++runs; });
  Tap("btn_ConfirmCallback");
  Tap("btn_ConfirmCallback");
  EXPECT_EQ(runs, 2);
  EXPECT_TRUE(Active("pnl_CommonMsg"));
  EXPECT_EQ(rec.Count("CommonMessagePanelClickOK"), 3);
}

TEST_F(MessagePanelTest, AnActionMayCloseTheBoxItself) {
  Open();
  Send(true, "Tips", "Close me",
       [] { frame::EventManager::Send(NexmoorEvents::CommonMessagePanel(false, "", "", nullptr)); });
  Tap("btn_ConfirmCallback");
  EXPECT_FALSE(Active("pnl_CommonMsg"));
}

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
