/*
 * Runs the start screen in a real engine world and checks what a player's taps do to it. A test
 * hands Open a JSON record, which starts the world and loads scene 1; Tap then sends pointer
 * events to a named object. Results are read back from the record, the panel's marks and toggles,
 * the recorded events, the played effects and a counting platform that takes the device's place.
 * Open has to run before the helpers that read panel. The asset copy is shared by the tests of a
 * suite, while world and platform are new for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Drawables.h"
#include "frame/GameContext.h"
#include "frame/MergeGameSceneState.h"
#include "frame/StartSceneState.h"
#include "frame/UIManager.h"
#include "rounds/PanelServices.h"
#include "rounds/RoundsRegistry.h"
#include "rounds/StartPanel.h"
#include "rounds/StartSceneEventReceiver.h"
#include "services/AudioManager.h"
#include "services/EventRecorder.h"
#include "services/INativePlatform.h"
#include "services/NativeManager.h"
#include "tests/common/RoundRecorder.h"
#include "tests/frame/GameWorld.h"

using frametest::GameWorld;
using frametest::ProbePanel;

namespace {

// Counts or collects only what the tests look at and ignores the other calls. Links and store
// pages land in the same list, so its size counts a mail and a rating together.
class CountingPlatform : public services::INativePlatform {
 public:
  int vibrations = 0;
  std::vector<std::string> opened;
  void Vibrate() override { ++vibrations; }
  void OpenUrl(const std::string& a) override { opened.push_back(a); }
  // Only the second argument is kept; the first is dropped.
  void OpenStorePage(const std::string&, const std::string& web) override { opened.push_back(web); }
  void ShareText(const std::string&) override {}
  void RegisterNotificationChannel(const services::NotificationChannel&) override {}
  void ScheduleNotification(const services::Notification&) override {}
  void CancelAllNotifications() override {}
  nlohmann::json Dump() const override { return nlohmann::json::object(); }
};

// The game's own assets, with stand-ins for the two challenge panels the start screen also asks for.
class GameAssets {
 public:
  GameAssets() {
    std::filesystem::copy(
        QUORBIT_ASSET_DIR, copy.dir,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    for (const char* p : {"DailyChallenge", "DailyChallengeGuidePanel"})
      copy.Write(std::string("Resources/Prefab/UIPanel/") + p + ".json",
                 std::string(R"({"name":")") + p + R"(","components":[{"type":"ProbePanel"}]})");
  }
  std::string Path() const { return copy.Path(); }

 private:
  TempAssets copy;
};

class StartPanelTest : public ::testing::Test {
 protected:
  // GoogleTest calls the two static functions once for each suite, and the parameterized suites
  // derived from this class count as suites of their own. Each therefore makes its own copy and
  // deletes it before the pointer is set again.
  static GameAssets* assets;
  static void SetUpTestSuite() { assets = new GameAssets(); }
  static void TearDownTestSuite() {
    delete assets;
    assets = nullptr;
  }

  // Declared before world, so it is destroyed after it: members go in reverse order, and the
  // platform outlives the world that may still call it.
  CountingPlatform device;
  GameWorld world;
  // Not owned. It stays null until Open has found the component in the loaded scene.
  rounds::StartPanel* panel = nullptr;

  void SetUp() override { services::NativeManager::SetDefaultPlatform(&device); }
  void TearDown() override { services::NativeManager::SetDefaultPlatform(nullptr); }

  // Opens the start screen straight away (as `--scene 1` does) on the given record.
  void Open(nlohmann::json record) {
    // A record that does not say otherwise belongs to a returning player; tests about new users
    // have to set the field themselves or leave Open out.
    if (!record.contains("isNewUser")) record["isNewUser"] = false;
    world.Start(assets->Path(), record, 1);
    // Events from starting the world are dropped here, before the scene loads. Anything the start
    // screen sends while it opens would still show up in Analytics, so the exact lists in the
    // tests also prove that opening it sends none.
    services::EventRecorder::Clear();
    ASSERT_TRUE(world.eng->LoadSceneImmediate(1));
    engine::GameObject* go = world.Panel("StartPanel");
    ASSERT_NE(go, nullptr);
    panel = go->GetComponent<rounds::StartPanel>();
    ASSERT_NE(panel, nullptr);
    // One frame runs before the effects are cleared, so Clicks counts only sounds made after the
    // screen has settled.
    world.Frames(1);
    services::AudioManager::Instance()->ClearEffectsPlayed();
  }

  // Presses at the centre of an active object, as a finger would.
  void Tap(const std::string& name) {
    engine::GameObject* go = world.eng->Find(name);
    ASSERT_NE(go, nullptr) << name;
    // The press goes in by position and not by calling the button, so whatever lies on top at that
    // point receives it. The tests on covered buttons depend on this.
    engine::Rect r = go->WorldRect();
    world.eng->PushPointer({engine::PointerEvent::Type::Down, r.cx, r.cy});
    world.eng->PushPointer({engine::PointerEvent::Type::Up, r.cx, r.cy});
    world.Frames(1);
  }

  // Returns a list and not a single number, so that no mark or two marks differ from the
  // one-element list the tests expect.
  std::vector<int> ShownMarks() const {
    std::vector<int> out;
    if (panel->img_Number5_Select->activeSelf()) out.push_back(5);
    if (panel->img_Number10_Select->activeSelf()) out.push_back(10);
    if (panel->img_Number15_Select->activeSelf()) out.push_back(15);
    return out;
  }
  std::vector<int> TogglesOn() const {
    std::vector<int> out;
    if (panel->tog_Number5->isOn) out.push_back(5);
    if (panel->tog_Number10->isOn) out.push_back(10);
    if (panel->tog_Number15->isOn) out.push_back(15);
    return out;
  }
  static std::vector<std::string> Analytics() {
    std::vector<std::string> out;
    nlohmann::json d = services::EventRecorder::DumpJson();
    // Sent events are filtered by channel, while held ones are taken whatever their channel. Sent
    // names come first in the result, then the held ones.
    for (auto& e : d["sent"])
      if (e["channel"] == services::EventRecorder::kAnalytics) out.push_back(e["name"]);
    for (auto& e : d["held"]) out.push_back(e["name"]);
    return out;
  }
  static int Clicks() {
    int n = 0;
    // The comparison is a bool, which adds 1 for a press sound and 0 for any other effect.
    for (auto& c : services::AudioManager::Instance()->EffectsPlayed()) n += c == "buttonPress";
    return n;
  }
};

GameAssets* StartPanelTest::assets = nullptr;

struct MarkCase {
  int stored, shown;
};

class StartNumberMarkTest : public StartPanelTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(StartNumberMarkTest, TheStoredStartNumberIsMarkedAndItsToggleOn) {
  Open({{"gameStartNumber", GetParam().stored}});
  EXPECT_EQ(ShownMarks(), std::vector<int>{GetParam().shown});
  EXPECT_EQ(TogglesOn(), std::vector<int>{GetParam().shown});
  // A stored number that is no start number was put back to 5 as the record was read; showing
  // the panel changes nothing.
  EXPECT_EQ(world.Record()->gameStartNumber, GetParam().shown) << "showing it changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Stored, StartNumberMarkTest,
                         ::testing::Values(MarkCase{5, 5}, MarkCase{10, 10}, MarkCase{15, 15}, MarkCase{7, 5},
                                           MarkCase{0, 5}, MarkCase{20, 5}));

TEST_F(StartPanelTest, OpeningTheStartScreenMakesTheNextRoundANewClassicOne) {
  // The record is that of a challenge left in mid-round, so both flags start as true and the
  // checks show that opening the screen cleared them.
  Open({{"isInGaming", true}, {"isInChallenge", true}});
  EXPECT_FALSE(world.Record()->isInGaming);
  EXPECT_FALSE(world.Record()->isInChallenge);
  EXPECT_TRUE(world.eng->Find("ButtonRate")->activeInHierarchy());
}

TEST_F(StartPanelTest, ChoosingAStartNumberMovesTheMarkAndTheOtherTogglesGoOff) {
  Open({{"gameStartNumber", 5}});
  Tap("tog_Number15");
  EXPECT_EQ(world.Record()->gameStartNumber, 15);
  EXPECT_EQ(ShownMarks(), std::vector<int>{15});
  EXPECT_EQ(TogglesOn(), std::vector<int>{15});
  // One name only: the toggle for 5 went off in the same tap, and that must not be reported as a
  // choice.
  EXPECT_EQ(Analytics(), std::vector<std::string>{"ClickStartWith15"});
  EXPECT_EQ(Clicks(), 1);

  Tap("tog_Number10");
  EXPECT_EQ(world.Record()->gameStartNumber, 10);
  EXPECT_EQ(ShownMarks(), std::vector<int>{10});
  EXPECT_EQ(TogglesOn(), std::vector<int>{10});
  // Nothing clears the recorder between the taps, so the first name is still in the list.
  EXPECT_EQ(Analytics(), (std::vector<std::string>{"ClickStartWith15", "ClickStartWith10"}));
}

TEST_F(StartPanelTest, SwitchingTheChosenToggleOffChangesNothing) {
  Open({{"gameStartNumber", 10}});
  // The toggle is already on, so this tap asks for it to go off, which would leave no choice at
  // all.
  Tap("tog_Number10");
  EXPECT_EQ(world.Record()->gameStartNumber, 10);
  EXPECT_EQ(ShownMarks(), std::vector<int>{10});
  EXPECT_EQ(TogglesOn(), std::vector<int>{10}) << "one choice always stays on";
  EXPECT_TRUE(Analytics().empty());
  EXPECT_EQ(Clicks(), 0);
}

struct GuideCase {
  int shownBefore;
  bool opens;
};

class GuideTest : public StartPanelTest, public ::testing::WithParamInterface<GuideCase> {};

// With 2 showings stored the guide opens and the record goes to 3; with 3 stored it stays closed
// and the record keeps 3.
TEST_P(GuideTest, TheChallengeGuideOpensOncePerRunAtMostThreeTimesInAll) {
  Open({{"dailyChallengeShowTimes", GetParam().shownBefore}});
  engine::GameObject* guide = world.Panel("DailyChallengeGuidePanel");
  ASSERT_NE(guide, nullptr);
  EXPECT_EQ(guide->activeSelf(), GetParam().opens);
  EXPECT_EQ(world.Record()->dailyChallengeShowTimes, GetParam().shownBefore + (GetParam().opens ? 1 : 0));
  // The flag for this run is set only when the guide really opened. For 0 stored, the count after
  // the first visit is 1, still under the limit, so on the second visit it is this flag that keeps
  // the guide closed; for 3 and 9 it is the count.
  EXPECT_EQ(world.Root()->playerManager->hasShownDailyChallengeGuidePanel, GetParam().opens);

  // A second visit in the same run leaves it closed.
  guide->SetActive(false);
  // Each change gets 4.1 seconds to finish before the next begins. The guide is then looked up
  // anew, since the start scene has been loaded again and the old pointer belongs to the earlier
  // one.
  world.Facade()->ChangeSceneState<frame::MergeGameSceneState>();
  world.Run(4.1);
  world.Facade()->ChangeSceneState<frame::StartSceneState>();
  world.Run(4.1);
  EXPECT_FALSE(world.Panel("DailyChallengeGuidePanel")->activeSelf());
  EXPECT_EQ(world.Record()->dailyChallengeShowTimes, GetParam().shownBefore + (GetParam().opens ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(Times, GuideTest,
                         ::testing::Values(GuideCase{0, true}, GuideCase{2, true}, GuideCase{3, false},
                                           GuideCase{9, false}));

TEST_F(StartPanelTest, ANewUserSeesTheGuideHereToo) {
  // Starts the world directly instead of through Open, so panel stays null here and the mark and
  // toggle helpers cannot be used.
  world.Start(assets->Path(), {{"isNewUser", true}}, 1);
  EXPECT_TRUE(world.Panel("DailyChallengeGuidePanel")->activeSelf());
}

TEST_F(StartPanelTest, TwoPressesOfStartDuringTheChangeMakeOneChange) {
  Open({});
  Tap("btn_StartGame");
  // Kept to compare identity later: a second change to the same kind of state would have the same
  // name but be another object.
  auto target = world.Facade()->currentSceneState;
  ASSERT_TRUE(target);
  EXPECT_STREQ(target->Name(), "MergeGameSceneState");
  // Half a second leaves the change still under way, so the next tap comes in the middle of it.
  world.Run(0.5);
  Tap("btn_StartGame");
  EXPECT_EQ(world.Facade()->currentSceneState, target);
  // The second press lands on the transition mask, not on the button.
  EXPECT_EQ(Analytics(), std::vector<std::string>{"StartPanelClickStartGame"});
  EXPECT_EQ(Clicks(), 1);
  EXPECT_FALSE(world.Record()->isNewUser);
  // With the half second above this makes 4.5 seconds, after which the new scene must be loaded
  // and the changing flag down.
  world.Run(4.0);
  EXPECT_EQ(world.eng->CurrentScene(), 2);
  EXPECT_FALSE(world.Facade()->isSceneChanging);
}

TEST_F(StartPanelTest, StartingWithTheGuideMarksThePlayerNew) {
  Open({});
  Tap("btn_StartGameWithNewUserGuide");
  // Open had set this to false, so true can only come from the button.
  EXPECT_TRUE(world.Record()->isNewUser);
  EXPECT_STREQ(world.Facade()->currentSceneState->Name(), "MergeGameSceneState");
  EXPECT_EQ(Analytics(), std::vector<std::string>{"StartPanelClickStartGameWithGuide"});
}

TEST_F(StartPanelTest, TheEffectSwitchFlipsItsSpriteAndClicksOnlyWhenTurnedOn) {
  Open({});
  // The first tap switches effects off and must be silent, the second switches them on and is
  // heard, so the count goes 0, then 1. The vibration switch differs: it clicks on both taps.
  Tap("btn_Effect");
  EXPECT_FALSE(services::AudioManager::Instance()->IsEffectOpen());
  EXPECT_EQ(panel->btn_Effect->sprite, rounds::StartPanel::kEffectOff);
  EXPECT_EQ(Clicks(), 0);
  Tap("btn_Effect");
  EXPECT_TRUE(services::AudioManager::Instance()->IsEffectOpen());
  EXPECT_EQ(panel->btn_Effect->sprite, rounds::StartPanel::kEffectOn);
  EXPECT_EQ(Clicks(), 1);
}

TEST_F(StartPanelTest, TheVibrationSwitchFlipsItsSpriteAndBuzzesWhenTurnedOn) {
  Open({});
  Tap("btn_Vibrate");
  EXPECT_FALSE(services::AudioManager::Instance()->IsVibrateOpen());
  EXPECT_EQ(panel->btn_Vibrate->sprite, rounds::StartPanel::kVibrateOff);
  EXPECT_EQ(device.vibrations, 0);
  Tap("btn_Vibrate");
  EXPECT_TRUE(services::AudioManager::Instance()->IsVibrateOpen());
  EXPECT_EQ(panel->btn_Vibrate->sprite, rounds::StartPanel::kVibrateOn);
  EXPECT_EQ(device.vibrations, 1);
  EXPECT_EQ(Clicks(), 2) << "the click comes first, so it sounds both ways";
}

TEST_F(StartPanelTest, MailRateAndCalendarReachTheirTargets) {
  Open({});
  Tap("btn_SendEmail");
  ASSERT_EQ(device.opened.size(), 1u);
  // Searching backwards from position 0 can match only at the very start, so a result of 0 means
  // the text begins with the prefix; anything else gives npos.
  EXPECT_EQ(device.opened[0].rfind("mailto:", 0), 0u);
  EXPECT_EQ(Clicks(), 1);

  Tap("ButtonRate");
  // The rating adds the second entry, after the mail link.
  EXPECT_EQ(device.opened.size(), 2u);
  EXPECT_EQ(Clicks(), 1) << "rating plays no click";

  engine::GameObject* calendar = world.Panel("DailyChallenge");
  ASSERT_NE(calendar, nullptr);
  EXPECT_FALSE(calendar->activeSelf());
  Tap("btn_OpenDailyChallenge");
  EXPECT_TRUE(calendar->activeSelf());
  EXPECT_EQ(Clicks(), 2);
}

TEST_F(StartPanelTest, TheStartScreensMessageBoxShowsTheCommonPopupAndOkClosesIt) {
  // Comes before Open so that the component types are known when the scene's objects are built.
  rounds::RegisterRoundsComponents();
  Open({});
  // Taken from the receiver in the scene, so the checks below prove that the common popup is this
  // very object and not another box.
  engine::GameObject* box =
      world.eng->FindObjectOfType<rounds::StartSceneEventReceiver>()->CommonMsgPanel.get();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->activeSelf());
  // The null action is what makes OK do nothing but close the box.
  frame::UIManager::Instance()->ShowCommonPopup("Is the latest date", "Tips", nullptr);
  ASSERT_TRUE(box->activeInHierarchy());
  EXPECT_EQ(box->parent(), world.Canvas());
  EXPECT_EQ(box->Find("img_MsgFrame/img_MsgRibbon/TextTitle")->GetComponent<engine::Text>()->text, "Tips");
  EXPECT_EQ(box->Find("img_MsgFrame/TextContent")->GetComponent<engine::Text>()->text, "Is the latest date");
  // It covers the start screen, so the buttons below cannot be reached meanwhile.
  engine::GameObject* play = world.eng->Find("btn_StartGame");
  EXPECT_EQ(world.eng->HitTest(play->WorldRect().cx, play->WorldRect().cy), box);
  Tap("btn_ConfirmCallback");
  EXPECT_FALSE(box->activeSelf()) << "no action: OK closes the box";
  EXPECT_EQ(Clicks(), 1);
}

// Counts what the start panel asks of the panels' services; the rest does nothing.
class CountingPanelServices : public rounds::PanelServices {
 public:
  int mails = 0, rates = 0;
  // The accessors below return references, so the notifications have to be members that live as
  // long as the services do.
  services::AdNotification showFailed, completed, closed;
  void PlayButtonAudioClip() override {}
  void CloseOrOpenEffectMusic() override {}
  // Fixed answers, whatever the switches do. A buzz decided by IsVibrateOpen here would come on
  // both taps of the vibration button and count 2, where the test expects 1.
  bool IsEffectOpen() override { return true; }
  void OpenOrCloseVibrate() override {}
  bool IsVibrateOpen() override { return true; }
  void CloseBGMusic() override {}
  void SendEmail() override { ++mails; }
  void RateUs() override { ++rates; }
  void ReportScoreToLeaderboard(rounds::Leaderboard, int64_t) override {}
  void Log(const std::string&) override {}
  void ChangeToStartScene() override {}
  services::AdNotification& OnRewardedAdShowFailed() override { return showFailed; }
  services::AdNotification& OnRewardedAdCompleted() override { return completed; }
  services::AdNotification& OnRewardedAdClosed() override { return closed; }
};

// Services a fixture installs in the game context take the start panel's mail, rating and buzz;
// the device sees none of them, and taking them out again gives the game's own back.
TEST_F(StartPanelTest, MailRateAndTheBuzzGoThroughTheRoundServicesOfTheGameContext) {
  Open({});
  testkit::RecordingRoundServices board;
  CountingPanelServices panels;
  // Installs both services when built and removes them when destroyed, so they are taken out
  // however the block is left. The two service objects are declared earlier and outlive it, so the
  // context does not keep a pointer to a dead one.
  struct Installed {
    Installed(board::RoundServices* b, rounds::PanelServices* p) {
      frame::GameContext::SetBoardServices(b);
      frame::GameContext::SetPanelServices(p);
    }
    ~Installed() {
      frame::GameContext::SetBoardServices(nullptr);
      frame::GameContext::SetPanelServices(nullptr);
    }
  };
  {
    Installed installed(&board, &panels);
    Tap("btn_SendEmail");
    Tap("ButtonRate");
    Tap("btn_Vibrate");  // off: no buzz
    Tap("btn_Vibrate");  // on again: one buzz
  }
  EXPECT_EQ(panels.mails, 1);
  EXPECT_EQ(panels.rates, 1);
  EXPECT_EQ(board.vibrations, 1);
  EXPECT_TRUE(device.opened.empty());
  EXPECT_EQ(device.vibrations, 0);

  // The guard's block has ended, so this tap must reach the device while the count in panels stays
  // at 1.
  Tap("btn_SendEmail");
  EXPECT_EQ(device.opened.size(), 1u) << "the game's own services again";
  EXPECT_EQ(panels.mails, 1);
}

}  // namespace
