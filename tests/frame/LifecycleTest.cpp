/*
 * Runs the game in-process on the probe assets and checks how the root reacts to pause, resume,
 * quit, focus, sharing and the loading mask. The fixture puts a recording device behind the native
 * bridge, boots the world and advances one frame. Tests then send an engine notification or a game
 * event, step time in frames of 1/60 s, and look at the store, the device's record or the root's
 * flags. The timed tests check shortly before and shortly after a deadline, so the running times
 * in their comments matter.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "frame/EventManager.h"
#include "frame/GameEvents.h"
#include "services/AdsManager.h"
#include "services/INativePlatform.h"
#include "services/NativeManager.h"
#include "tests/frame/GameWorld.h"

using frametest::GameWorld;
using frametest::Record;

namespace {

// The device side of the native bridge, recording what reaches it.
class RecordingPlatform : public services::INativePlatform {
 public:
  std::vector<std::string> calls;
  std::vector<std::string> shared;
  // Runs before the call is recorded, which lets a test look at other state at the moment a
  // reminder is scheduled.
  std::function<void()> onSchedule;
  void Vibrate() override { calls.push_back("vibrate"); }
  void OpenUrl(const std::string& a) override { calls.push_back("open " + a); }
  void OpenStorePage(const std::string&, const std::string& web) override { calls.push_back("store " + web); }
  // Kept apart from calls, so Count() does not see shares.
  void ShareText(const std::string& text) override { shared.push_back(text); }
  void RegisterNotificationChannel(const services::NotificationChannel&) override {
    calls.push_back("channel");
  }
  void ScheduleNotification(const services::Notification&) override {
    if (onSchedule) onSchedule();
    calls.push_back("schedule");
  }
  void CancelAllNotifications() override { calls.push_back("cancel"); }
  nlohmann::json Dump() const override { return nlohmann::json::object(); }
  // Matches whole entries; those for "open" and "store" include their address.
  int Count(const std::string& what) const {
    int n = 0;
    for (auto& c : calls) n += c == what;
    return n;
  }
};

class LifecycleTest : public ::testing::Test {
 protected:
  RecordingPlatform device;
  GameWorld world;
  TempAssets probe;
  void SetUp() override {
    frametest::WriteProbeAssets(probe);
    // Must come before Start(), because booting scene 0 runs the root's start-up, where the bridge
    // is created.
    services::NativeManager::SetDefaultPlatform(&device);
    world.Start(probe.Path(), Record(false, false));
    world.Frames(1);
  }
  void TearDown() override { services::NativeManager::SetDefaultPlatform(nullptr); }

  // Reads the saved record, not the one in memory. Gives -1 both when the read fails and when the
  // record has no curScore.
  int StoredScore() const {
    nlohmann::json v;
    if (world.store->LoadJson(player::PlayerManager::SaveKey(), v) != engine::SaveStore::Read::Ok) return -1;
    return v.value("curScore", -1);
  }
};

// The hook reads the store at each of the three schedule calls. Seeing 1234 at the first one
// already proves that the save came earlier, which a check after the pause could not show.
TEST_F(LifecycleTest, PauseSavesTheRecordBeforeSchedulingTheReminders) {
  world.Record()->curScore = 1234;
  ASSERT_NE(StoredScore(), 1234) << "changes stay in memory until a save point";
  std::vector<int> seenAtSchedule;
  device.onSchedule = [&] { seenAtSchedule.push_back(StoredScore()); };

  world.eng->SendPause(true);
  EXPECT_EQ(StoredScore(), 1234);
  EXPECT_EQ(device.Count("schedule"), 3);
  EXPECT_EQ(seenAtSchedule, (std::vector<int>{1234, 1234, 1234}));
  EXPECT_EQ(device.Count("cancel"), 0);
}

// The score is changed after the pause has saved, so finding 55 in the store would mean that the
// resume had written it.
TEST_F(LifecycleTest, ResumeClearsTheAdPauseAndCancelsTheReminders) {
  world.eng->SendPause(true);
  services::AdsManager::Instance()->isShowAdPausedGame = true;
  world.Record()->curScore = 55;
  world.eng->SendPause(false);
  EXPECT_FALSE(services::AdsManager::Instance()->IsShowAdPausedGame());
  EXPECT_EQ(device.Count("cancel"), 1);
  EXPECT_NE(StoredScore(), 55) << "a resume is no save point";
}

TEST_F(LifecycleTest, QuitSavesTheRecord) {
  world.Record()->curScore = 77;
  world.Root()->OnApplicationQuit();
  EXPECT_EQ(StoredScore(), 77);
  EXPECT_EQ(device.Count("schedule"), 0);
}

// The flag is cleared before the bridge is needed, so that part works even on a root that never
// started. Cancelling the reminders is skipped.
TEST_F(LifecycleTest, AResumeBeforeTheBridgeExistsDoesNothingMore) {
  engine::GameObject* bare = world.eng->CreateObject("Bare");
  bare->SetActive(false);  // never awake: no start-up, no bridge
  auto* gm = bare->AddComponent<frame::GameManager>();
  services::AdsManager::Instance()->isShowAdPausedGame = true;
  gm->OnApplicationPause(false);
  EXPECT_FALSE(services::AdsManager::Instance()->IsShowAdPausedGame());
  EXPECT_EQ(device.Count("cancel"), 0);
}

TEST_F(LifecycleTest, FocusFollowsTheNotifications) {
  EXPECT_TRUE(world.Root()->isFocus) << "an app that heard nothing is in front";
  world.eng->SendFocus(false);
  EXPECT_FALSE(world.Root()->isFocus);
  world.eng->SendFocus(true);
  EXPECT_TRUE(world.Root()->isFocus);
}

// Run() rounds to whole frames, so the checks fall at frames 14, 21, 75 and 81. The sheet opens
// between 0.23 and 0.35 s, and isProcessing drops between 1.25 and 1.35 s. Until then a further
// GameShare() is ignored, as the one at frame 2 shows.
TEST_F(LifecycleTest, TwoQuickSharesOpenOneSheetThatEndsAfterAboutOnePointThreeSeconds) {
  frame::GameManager* root = world.Root();
  root->GameShare();
  EXPECT_TRUE(root->isProcessing);
  world.Frames(2);
  root->GameShare();
  world.Run(0.2);  // 0.23 s
  EXPECT_TRUE(device.shared.empty());
  world.Run(0.12);  // 0.35 s
  ASSERT_EQ(device.shared.size(), 1u);
  EXPECT_EQ(device.shared[0], services::NativeManager::ShareMessage());
  // rfind with position 0 tests for a prefix: it can match only at the start.
  EXPECT_EQ(device.shared[0].rfind("Can you beat my score? Play Quorbit with me!\n", 0), 0u);
  world.Run(0.9);  // 1.25 s
  EXPECT_TRUE(root->isProcessing);
  world.Run(0.1);  // 1.35 s
  EXPECT_FALSE(root->isProcessing);
  EXPECT_EQ(device.shared.size(), 1u);

  root->GameShare();  // a new one once the first is over
  world.Run(1.4);
  EXPECT_EQ(device.shared.size(), 2u);
}

// Focus goes at 0.5 s, after the sheet has opened. At 3.5 s, far beyond the usual end, the share
// is still in progress and blocks another one; it ends within two frames of focus returning.
TEST_F(LifecycleTest, AShareWaitsForTheAppToComeBack) {
  frame::GameManager* root = world.Root();
  root->GameShare();
  world.Run(0.5);
  world.eng->SendFocus(false);  // the chooser took over
  world.Run(3.0);
  EXPECT_TRUE(root->isProcessing);
  root->GameShare();
  world.eng->SendFocus(true);
  world.Frames(2);
  EXPECT_FALSE(root->isProcessing);
  EXPECT_EQ(device.shared.size(), 1u);
}

class LoadingMaskTest : public LifecycleTest {
 protected:
  // Goes through the event, which also starts the hide timer, instead of calling the facade.
  void Show(bool on) { frame::EventManager::Send(frame::GameEvents::LoadingDisplay(on)); }
  bool MaskShown() const { return world.Facade()->loadingMask->activeSelf(); }
};

// The shows at 0 and 10 s set timers for 20 and 30 s. The second show does not extend the first.
// By 30.1 s the first timer is spent, so the mask shown by hand is hidden by the second.
TEST_F(LoadingMaskTest, AShowIsHiddenTwentySecondsLaterAndEveryShowHasItsOwnTimer) {
  Show(true);
  EXPECT_TRUE(MaskShown());
  world.Run(10.0);
  Show(true);  // a second show 10 s later
  world.Run(9.9);
  EXPECT_TRUE(MaskShown());
  world.Run(0.2);  // 20.1 s after the first
  EXPECT_FALSE(MaskShown());
  world.Facade()->ShowLoadingMask();  // shown by hand in between
  world.Run(9.7);                     // 29.8 s
  EXPECT_TRUE(MaskShown());
  world.Run(0.3);  // 30.1 s: the second show's timer
  EXPECT_FALSE(MaskShown());
}

// Shown at 0 s, hidden at 1 s, shown again at 2 s. The second show's own timer is due at 22 s, so
// a mask gone at 20.5 s was hidden by the first.
TEST_F(LoadingMaskTest, AHideEventHidesAtOnceAndLeavesThePendingTimerRunning) {
  Show(true);
  world.Run(1.0);
  Show(false);
  EXPECT_FALSE(MaskShown());
  world.Run(1.0);
  Show(true);
  world.Run(17.5);  // 19.5 s
  EXPECT_TRUE(MaskShown());
  // The hide event did not cancel the first timer: it hides the second show early.
  world.Run(1.0);
  EXPECT_FALSE(MaskShown());
}

}  // namespace
