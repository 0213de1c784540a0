/*
 * Follows a message box request from end to end: UIManager::ShowCommonPopup turns its arguments
 * into a CommonMessagePanel payload, the event bus delivers it, and the start scene's receiver
 * fills the box and shows it. The first two tests look at the bus alone, with a listener and
 * without one. The fixture tests load a small scene in which a probe component records what the
 * box was given.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "board/RoundPanels.h"
#include "engine/Layout.h"
#include "frame/EventManager.h"
#include "frame/NexmoorEvents.h"
#include "frame/UIManager.h"
#include "rounds/StartSceneEventReceiver.h"
#include "tests/frame/GameWorld.h"

using frametest::GameWorld;
using frametest::Record;

namespace {

using Popup = frame::NexmoorEvents::CommonMessagePanel;

// Stands in for the message box's panel: keeps what it was given.
class ProbeMsgPanel : public engine::Component, public board::ICommonMsgPanel {
  QB_COMPONENT(ProbeMsgPanel)
 public:
  std::string content, title;
  std::function<void()> callback;
  int inits = 0;
  void Init(const std::string& c, const std::string& t, std::function<void()> cb) override {
    content = c;
    title = t;
    callback = std::move(cb);
    ++inits;
  }
};

TEST(CommonPopupTest, ShowCommonPopupSendsTheMessageToTheBus) {
  engine::Engine eng;
  engine::GameObject* listener = eng.CreateObject("Listener");
  std::vector<Popup> got;
  frame::EventManager::Register<Popup>().Subscribe([&](const Popup& p) { got.push_back(p); }).AddTo(listener);
  int confirmed = 0;
  frame::UIManager::Instance()->ShowCommonPopup("Is the latest date", "Tips", [&] { ++confirmed; });
  // No tick is needed: the payload has arrived by the time ShowCommonPopup returns.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_TRUE(got[0].IsShow);
  EXPECT_EQ(got[0].Title, "Tips");
  EXPECT_EQ(got[0].Content, "Is the latest date");
  ASSERT_TRUE(got[0].Callback);
  got[0].Callback();
  EXPECT_EQ(confirmed, 1);

  // Without a third argument the callback arrives empty, so a receiver has to test it before
  // calling it.
  frame::UIManager::Instance()->ShowCommonPopup("no action", "Tips");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_FALSE(got[1].Callback);
}

TEST(CommonPopupTest, WithNobodyListeningNothingShowsAndNothingFails) {
  engine::Engine eng;
  {
    engine::GameObject* gone = eng.CreateObject("Gone");
    frame::EventManager::Register<Popup>()
        .Subscribe([](const Popup&) { FAIL() << "a dead listener was called"; })
        .AddTo(gone);
    // The object is destroyed and one tick run before the popup is sent, so the subscription tied
    // to it has ended by then.
    eng.Destroy(gone);
    eng.Tick(1.0f / 60);
  }
  frame::UIManager::Instance()->ShowCommonPopup("hello", "Tips", nullptr);
  SUCCEED();
}

class StartSceneReceiverTest : public ::testing::Test {
 protected:
  GameWorld world;
  TempAssets probe;
  // The probe type is registered and the scene file written before the scene is loaded, because
  // the file names the component by its type. The box starts inactive, so finding it active later
  // is the receiver's work.
  void SetUp() override {
    engine::ComponentRegistry::Register<ProbeMsgPanel>();
    frametest::WriteProbeAssets(probe);
    probe.Write("Scenes/1.json", R"({"objects":[{"name":"StartScene",
      "components":[{"type":"StartSceneEventReceiver","CommonMsgPanel":"@pnl_CommonMsg"}],
      "children":[{"name":"pnl_CommonMsg","active":false,"components":[{"type":"ProbeMsgPanel"}]}]}]})");
    world.Start(probe.Path(), Record(false, false), 1);
    ASSERT_TRUE(world.eng->LoadSceneImmediate(1));
    box = world.eng->FindObjectOfType<rounds::StartSceneEventReceiver>()->CommonMsgPanel.get();
    ASSERT_NE(box, nullptr);
  }
  engine::GameObject* box = nullptr;
};

TEST_F(StartSceneReceiverTest, AShowEventFillsTheBoxAndShowsItAboveThePanels) {
  int ok = 0;
  frame::UIManager::Instance()->ShowCommonPopup("Is the latest date", "Tips", [&] { ++ok; });
  auto* panel = box->GetComponent<ProbeMsgPanel>();
  EXPECT_TRUE(box->activeSelf());
  // In the scene file the box is a child of StartScene; showing it also moves it under the canvas.
  EXPECT_EQ(box->parent(), world.Canvas());
  // Over every panel of the screen, under the transition and loading masks.
  for (auto& e : world.Ui()->currentScenePanelDict) {
    ASSERT_TRUE(e.go);
    EXPECT_LT(e.go->SiblingIndex(), box->SiblingIndex()) << e.name;
  }
  // Sibling order decides what lies on top: the box comes after the panels but before both masks.
  EXPECT_GT(world.Facade()->mask->SiblingIndex(), box->SiblingIndex());
  EXPECT_GT(world.Facade()->loadingMask->SiblingIndex(), box->SiblingIndex());
  EXPECT_EQ(panel->content, "Is the latest date");
  EXPECT_EQ(panel->title, "Tips");
  ASSERT_TRUE(panel->callback);
  panel->callback();
  EXPECT_EQ(ok, 1);

  // A payload with IsShow false hides the box again.
  frame::EventManager::Send(Popup(false, "", "", nullptr));
  EXPECT_FALSE(box->activeSelf());
}

TEST_F(StartSceneReceiverTest, TheBoxGoesWithTheStartScene) {
  frame::UIManager::Instance()->ShowCommonPopup("x", "Tips");
  ASSERT_EQ(box->parent(), world.Canvas());
  // The canvas outlives the scene, so the box must be removed along with it explicitly. A Ref is
  // taken because it can still be tested after the object is gone, while the raw pointer cannot.
  auto ref = box->SelfRef();
  ASSERT_TRUE(world.eng->LoadSceneImmediate(2));
  EXPECT_FALSE(ref) << "a box left under the kept canvas would float over the next screen";
  // And the event reaches no one now.
  frame::UIManager::Instance()->ShowCommonPopup("y", "Tips");
  EXPECT_EQ(world.eng->Find("pnl_CommonMsg"), nullptr);
}

}  // namespace
