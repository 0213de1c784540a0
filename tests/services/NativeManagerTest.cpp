#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/Engine.h"
#include "services/BasePlatform.h"
#include "services/DesktopNativePlatform.h"
#include "services/NativeManager.h"
#include "services/Settings.h"
#include "tests/common/Files.h"
#include "tests/common/LogText.h"

using services::DesktopNativePlatform;
using services::NativeManager;
using testkit::ReadFile;
using testkit::TempFolder;
using testkit::WriteFile;

namespace {

// Filled by the free functions below, which have no fixture to write to. SetUp empties both lists,
// so a test can count from zero.
std::vector<int> gRumbles;
std::vector<std::string> gClipboard;
bool RecordRumble(int ms) {
  gRumbles.push_back(ms);
  return true;
}
bool RecordClipboard(const char* text) {
  gClipboard.push_back(text);
  return true;
}

// An engine with a data folder, a fixed clock and the shipped settings.
class NativeManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.SetDataDir(data.path());
    engine.resources.SetRoot(std::string(QUORBIT_SOURCE_DIR) + "/assets");
    services::Settings::Reset();
    SetClock("2024-01-15T21:30:00");  // a Monday
    // Answers true as if the program had started, so no mail client or browser opens during the
    // tests.
    platform.spawner = [this](const std::vector<std::string>& argv) {
      spawned.push_back(argv);
      return true;
    };
    gRumbles.clear();
    gClipboard.clear();
  }
  void TearDown() override { services::Settings::Reset(); }

  // A failed ASSERT leaves only this helper, not the test that called it, so the test would go on
  // with the previous clock although it is already marked as failed.
  void SetClock(const char* text) {
    engine::LocalDateTime t;
    ASSERT_TRUE(engine::Clock::Parse(text, t));
    engine.clock.SetFixed(t);
  }
  nlohmann::json File() {
    // The last argument turns off exceptions: text that is not JSON gives a discarded value, which
    // is why a test can check is_object() and print the raw file.
    return nlohmann::json::parse(ReadFile(data / "notifications.json"), nullptr, false);
  }
  // Needs a file that holds an object with a "notifications" key, because the value is const and
  // indexing it cannot add a missing one. Times come back in file order.
  std::vector<std::string> FireTimes() {
    std::vector<std::string> out;
    const nlohmann::json f = File();
    for (auto& n : f["notifications"]) out.push_back(n["at"]);
    return out;
  }

  // Declared first and so destroyed last, which keeps the folder in place while the engine and the
  // platform are torn down.
  TempFolder data;
  engine::Engine engine;
  DesktopNativePlatform platform;
  std::vector<std::vector<std::string>> spawned;
};

TEST_F(NativeManagerTest, PauseSchedulesThreeRemindersAtTheSameTimeOfDay) {
  NativeManager native(platform);
  native.AddNotifications();
  nlohmann::json f = File();
  ASSERT_TRUE(f.is_object()) << ReadFile(data / "notifications.json");
  // The delays are 1, 3 and 7 days, so the 15th gives the 16th, 18th and 22nd, with the time of
  // day unchanged.
  EXPECT_EQ(FireTimes(),
            (std::vector<std::string>{"2024-01-16T21:30:00", "2024-01-18T21:30:00", "2024-01-22T21:30:00"}));
  for (auto& n : f["notifications"]) {
    EXPECT_EQ(n["title"], "Quorbit");
    EXPECT_EQ(n["text"], "Time to rest! Have some fun with Quorbit!");
    EXPECT_EQ(n["channel"], "channel_common");
  }
  EXPECT_EQ(f["channel"]["id"], "channel_common");
  EXPECT_EQ(f["channel"]["name"], "Common Channel");
  EXPECT_EQ(f["channel"]["description"], "Common notifications for the game");
  EXPECT_EQ(f["channel"]["importance"], 4);
  EXPECT_FALSE(std::filesystem::exists(data / "notifications.json.tmp"));
}

TEST_F(NativeManagerTest, FireTimesCrossMonthYearAndLeapDay) {
  struct Case {
    const char* now;
    std::vector<std::string> at;
  };
  // The same 1, 3 and 7 days across calendar borders. Three days after 27 February is 1 March in
  // 2024, which has a 29th, but 2 March in 2023.
  const Case cases[] = {
      {"2023-12-29T08:05:09", {"2023-12-30T08:05:09", "2024-01-01T08:05:09", "2024-01-05T08:05:09"}},
      {"2024-02-27T23:59:59", {"2024-02-28T23:59:59", "2024-03-01T23:59:59", "2024-03-05T23:59:59"}},
      {"2023-02-27T00:00:00", {"2023-02-28T00:00:00", "2023-03-02T00:00:00", "2023-03-06T00:00:00"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    DesktopNativePlatform p;
    NativeManager native(p);
    SetClock(c.now);
    // The cases share one data folder, so the reminders of the case before must go first, or
    // FireTimes would return them as well.
    native.RemoveNotifications();
    native.AddNotifications();
    EXPECT_EQ(FireTimes(), c.at);
  }
}

TEST_F(NativeManagerTest, ResumeCancelsEveryReminderIncludingEarlierPauses) {
  NativeManager native(platform);
  native.AddNotifications();
  engine.clock.Advance(3600);
  native.AddNotifications();  // paused twice without coming back
  // The second pause adds to the first: three reminders for 21:30 and three for 22:30, none of
  // them due yet.
  EXPECT_EQ(FireTimes().size(), 6u);
  EXPECT_EQ(native.DumpNative()["notifications"].size(), 6u);
  native.RemoveNotifications();
  EXPECT_TRUE(File()["notifications"].empty());
  EXPECT_TRUE(native.DumpNative()["notifications"].empty());
}

TEST_F(NativeManagerTest, RemindersOutliveTheProcessUntilTheyFire) {
  {
    NativeManager native(platform);
    native.AddNotifications();
  }
  // A later run, two days on: the 1-day reminder has fired, the other two are still pending.
  SetClock("2024-01-17T09:00:00");
  // A fresh platform stands for the new process. It shares no memory with the first, so what it
  // knows of the reminders comes from the file.
  DesktopNativePlatform next;
  NativeManager native(next);
  auto dumped = native.DumpNative()["notifications"];
  ASSERT_EQ(dumped.size(), 2u);
  EXPECT_EQ(dumped[0]["at"], "2024-01-18T21:30:00");
  EXPECT_EQ(dumped[1]["at"], "2024-01-22T21:30:00");
  native.AddNotifications();
  // Two still pending plus three new ones. The reminder that has fired is dropped from the file
  // too, or there would be six.
  EXPECT_EQ(FireTimes().size(), 5u);
}

TEST_F(NativeManagerTest, UnreadableReminderFileIsReplacedNotFatal) {
  WriteFile(data / "notifications.json", "{\"notifications\": [oops");
  // Emptied first, so that the warning found below comes from this read and not from an earlier
  // test.
  engine::Log::ClearCapture();
  NativeManager native(platform);
  EXPECT_TRUE(native.DumpNative()["notifications"].empty());
  EXPECT_NE(testkit::CapturedLog().find("notifications.json is not readable"), std::string::npos);
  native.AddNotifications();
  EXPECT_EQ(FireTimes().size(), 3u);
}

// An entry of the wrong shape is skipped with a warning; the entries beside it stay scheduled.
TEST_F(NativeManagerTest, WrongTypedReminderEntriesAreSkipped) {
  // Only the second entry is sound. The others have a number as title, a list as text, a number as
  // time, a null channel, and a bare 7 in place of an object.
  WriteFile(data / "notifications.json", R"({"notifications": [
      {"title": 5, "text": "Time to rest!", "at": "2024-01-16T21:30:00", "channel": "channel_common"},
      {"title": "Quorbit", "text": "Time to rest!", "at": "2024-01-18T21:30:00", "channel": "channel_common"},
      {"title": "Quorbit", "text": ["x"], "at": "2024-01-19T21:30:00"},
      {"title": "Quorbit", "text": "Time to rest!", "at": 20240120},
      {"title": "Quorbit", "text": "Time to rest!", "at": "2024-01-21T21:30:00", "channel": null},
      7]})");
  engine::Log::ClearCapture();
  NativeManager native(platform);
  nlohmann::json dumped;
  ASSERT_NO_THROW(dumped = native.DumpNative()["notifications"]);
  ASSERT_EQ(dumped.size(), 1u);
  EXPECT_EQ(dumped[0]["at"], "2024-01-18T21:30:00");
  const std::string log = testkit::CapturedLog();
  EXPECT_NE(log.find("entry 1"), std::string::npos) << log;
  // The log counts entries from 1, so the last of the six is "entry 6".
  EXPECT_NE(log.find("entry 6"), std::string::npos) << log;
  // Pausing (which reads the file too) schedules on top of what could be read.
  ASSERT_NO_THROW(native.AddNotifications());
  // One entry that could be read plus three new reminders.
  EXPECT_EQ(FireTimes().size(), 4u);
}

TEST_F(NativeManagerTest, WithoutDataFolderRemindersAreKeptInMemory) {
  engine.SetDataDir("");
  NativeManager native(platform);
  native.AddNotifications();
  EXPECT_EQ(native.DumpNative()["notifications"].size(), 3u);
  // SetUp had pointed the engine at this folder, so this also shows that the earlier setting is no
  // longer used.
  EXPECT_FALSE(std::filesystem::exists(data / "notifications.json"));
}

TEST_F(NativeManagerTest, EmailAndStorePageGoToXdgOpenAsOneArgument) {
  NativeManager native(platform);
  const std::string email = services::Settings::Current().supportEmail;
  // Without this check, an address missing from the settings would go unnoticed, as the expected
  // text is built from the same setting.
  ASSERT_FALSE(email.empty());
  native.SendEmail();
  native.RateUs();
  const std::string mail =
      "mailto:" + email + "?subject=Quorbit Support!&body=I need some help. My question is: ";
  const std::string store = services::Settings::Current().storeWebLink;
  ASSERT_EQ(spawned.size(), 2u);
  // The whole address is a single argument, so the blanks in the subject and body need no quoting.
  EXPECT_EQ(spawned[0], (std::vector<std::string>{"xdg-open", mail}));
  EXPECT_EQ(spawned[1], (std::vector<std::string>{"xdg-open", store}));
  EXPECT_EQ(native.DumpNative()["opened"], (nlohmann::json{mail, store}));
}

TEST_F(NativeManagerTest, SupportAddressIsJoinedRawWithoutEncoding) {
  // The blank and the ampersand in the address come through unchanged; encoding any part of the
  // text would break this expectation.
  EXPECT_EQ(NativeManager::SupportMailAddress("a b&c@x.org"),
            "mailto:a b&c@x.org?subject=Quorbit Support!&body=I need some help. My question is: ");
}

TEST_F(NativeManagerTest, WithoutSpawnerAddressesAreOnlyRecorded) {
  platform.spawner = nullptr;
  NativeManager native(platform);
  native.RateUs();
  EXPECT_TRUE(spawned.empty());
  // The address is noted even though no program is started, so the dump shows what was asked for
  // and not what was opened.
  EXPECT_EQ(native.DumpNative()["opened"].size(), 1u);
}

TEST_F(NativeManagerTest, VibrationIsCountedAndRumblesWhereAControllerIsWired) {
  NativeManager native(platform);
  native.MergeVibrate();
  EXPECT_EQ(native.DumpNative()["vibrations"], 1);
  EXPECT_TRUE(gRumbles.empty());
  platform.hooks.rumble = &RecordRumble;
  native.MergeVibrate();
  native.MergeVibrate();
  // The counter follows requests, not rumbles: three calls were made, but only the last two had a
  // hook to pass them on.
  EXPECT_EQ(native.DumpNative()["vibrations"], 3);
  ASSERT_EQ(gRumbles.size(), 2u);
  EXPECT_GT(gRumbles[0], 0);
}

TEST_F(NativeManagerTest, ShareCopiesTheTextAndShowsANotice) {
  NativeManager native(platform);
  std::vector<std::string> notices;
  platform.hooks.setClipboard = &RecordClipboard;
  // The callback writes to a local list, so it is valid only while this test body runs.
  platform.notice = [&](const std::string& n) { notices.push_back(n); };
  const std::string text = NativeManager::ShareMessage();
  native.ShareText(text);
  EXPECT_EQ(gClipboard, std::vector<std::string>{text});
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_FALSE(notices[0].empty());
  EXPECT_EQ(native.DumpNative()["shares"], 1);
  native.NativeShare();  // the bridge's own share does nothing
  EXPECT_EQ(native.DumpNative()["shares"], 1);
}

std::vector<std::string>* gSheet = nullptr;
bool gSheetTakes = false;

TEST_F(NativeManagerTest, AShareSheetTakesTheTextWhereThereIsOneAndTheClipboardWhereNot) {
  struct Case {
    const char* what;
    bool hasSheet, sheetTakes;
    size_t sheets, copies, notices;
  } cases[] = {
      {"a browser with a share sheet", true, true, 1, 0, 0},
      {"a browser that refuses the text", true, false, 1, 1, 1},
      {"no share sheet", false, false, 0, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gClipboard.clear();
    std::vector<std::string> sheet, notices;
    gSheet = &sheet;
    gSheetTakes = c.sheetTakes;
    platform.hooks.setClipboard = &RecordClipboard;
    platform.hooks.shareSheet = nullptr;
    if (c.hasSheet)
      platform.hooks.shareSheet = [](const char* text) {
        gSheet->push_back(text);
        return gSheetTakes;
      };
    platform.notice = [&](const std::string& n) { notices.push_back(n); };
    NativeManager native(platform);
    native.ShareText("share me");
    EXPECT_EQ(sheet.size(), c.sheets);
    EXPECT_EQ(gClipboard.size(), c.copies);
    EXPECT_EQ(notices.size(), c.notices);
  }
  gSheet = nullptr;
  platform.hooks.shareSheet = nullptr;
}

TEST_F(NativeManagerTest, ShareMessageEndsWithTheLinkOnItsOwnLine) {
  const std::string link = services::Settings::Current().shareLink;
  ASSERT_FALSE(link.empty());
  EXPECT_EQ(NativeManager::ShareMessage(), "Can you beat my score? Play Quorbit with me!\n" + link);
}

TEST_F(NativeManagerTest, DumpHasTheDriverShape) {
  NativeManager native(platform);
  native.AddNotifications();
  nlohmann::json d = native.DumpNative();
  // Counters that were never raised are reported as 0, not left out.
  EXPECT_EQ(d["vibrations"], 0);
  EXPECT_TRUE(d["opened"].is_array());
  EXPECT_EQ(d["shares"], 0);
  ASSERT_EQ(d["notifications"].size(), 3u);
  const nlohmann::json& n = d["notifications"][0];
  // Exactly three fields: the channel is stored in the file but does not appear in the dump.
  EXPECT_EQ(n.size(), 3u);
  EXPECT_TRUE(n.contains("title") && n.contains("text") && n.contains("at"));
}

TEST_F(NativeManagerTest, CreationLogsStartAndTheScreenQueriesReportNothing) {
  engine::Log::ClearCapture();
  NativeManager native(platform);
  EXPECT_NE(testkit::CapturedLog().find("TestAppStart!!!"), std::string::npos);
  EXPECT_FALSE(native.IsNotchScreen());
  EXPECT_EQ(native.GetBottomNaviHeight(), 0.0f);
}

TEST_F(NativeManagerTest, DefaultPlatformCanBeReplacedAndRestored) {
  // Must come before the manager is created, since a manager built without an argument takes the
  // default platform.
  NativeManager::SetDefaultPlatform(&platform);
  NativeManager native;
  native.MergeVibrate();
  EXPECT_EQ(services::DumpNative()["vibrations"], 1);
  EXPECT_EQ(&native.Platform(), &platform);
  // Null brings back the built-in desktop platform. Without this the default would still point at
  // a fixture member after the test has ended.
  NativeManager::SetDefaultPlatform(nullptr);
  EXPECT_EQ(&NativeManager::DefaultPlatform(), &NativeManager::Desktop());
}

TEST(SpawnProcessTest, ArgumentReachesTheProgramVerbatimWithoutAShell) {
  // Blanks, a semicolon and a substitution: a shell would split or run them.
  TempFolder dir;
  // The odd characters are part of the file name itself, so the file can appear under this name
  // only if the argument arrives whole.
  const std::string odd = dir / "a b;c $(echo x) `y`";
  ASSERT_TRUE(services::SpawnProcess({"touch", odd}));
  // The program may still be running when the call returns, so the test polls for up to 500 times
  // 10 ms, or 5 seconds, and stops as soon as the file is there.
  for (int i = 0; i < 500 && !std::filesystem::exists(odd); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(odd));
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) {
    (void)e;
    ++files;
  }
  // Counting the files shows that no extra ones were made from pieces of the name.
  EXPECT_EQ(files, 1);
}

TEST(SpawnProcessTest, MissingProgramIsReportedNotFatal) {
  engine::Log::ClearCapture();
  // The caller learns from the return value that the program could not be started. An empty
  // argument list, which names no program, gives the same answer.
  EXPECT_FALSE(services::SpawnProcess({"quorbit-no-such-program-here"}));
  EXPECT_FALSE(services::SpawnProcess({}));
}

}  // namespace

namespace {

// Makes the fixture's platform the process-wide default, because BasePlatform::Instance() takes no
// platform of its own. TearDown withdraws it before the member is destroyed, so later tests do not
// reach a dead object.
class BasePlatformTest : public NativeManagerTest {
 protected:
  void SetUp() override {
    NativeManagerTest::SetUp();
    NativeManager::SetDefaultPlatform(&platform);
  }
  void TearDown() override {
    NativeManager::SetDefaultPlatform(nullptr);
    NativeManagerTest::TearDown();
  }
};

TEST_F(BasePlatformTest, OneObjectInitialisedAtEveryCallWithNoNotchAndNoBar) {
  services::BasePlatform* p = services::BasePlatform::Instance();
  auto* desktop = dynamic_cast<services::DesktopPlatform*>(p);
  ASSERT_NE(desktop, nullptr);
  // Read after the first call and compared as a difference, because the object is shared by the
  // whole process and earlier tests may have raised the count.
  const int before = desktop->initCalls;
  EXPECT_EQ(services::BasePlatform::Instance(), p);
  EXPECT_EQ(desktop->initCalls, before + 1);
  EXPECT_FALSE(p->IsNotchScreen());
  EXPECT_EQ(p->GetBottomNaviHeight(), 0.0f);
}

TEST_F(BasePlatformTest, ItsVariantOfTheFeaturesReachesTheSamePlatform) {
  services::BasePlatform* p = services::BasePlatform::Instance();
  p->SendMail("a@b.c", "Hi there", "x y");
  p->RateUs("https://example.org/app");
  p->Vibrate();
  p->AddNoti("T", "D");
  // Mail and the store page start one program each; vibration and reminders start none.
  EXPECT_EQ(spawned.size(), 2u);
  nlohmann::json d = platform.Dump();
  EXPECT_EQ(d["opened"],
            (nlohmann::json{"mailto:a@b.c?subject=Hi there&body=x y", "https://example.org/app"}));
  EXPECT_EQ(d["vibrations"], 1);
  ASSERT_EQ(d["notifications"].size(), 3u);
  EXPECT_EQ(d["notifications"][2]["title"], "T");
  // The last of the three reminders, 7 days after the fixed clock: the 15th becomes the 22nd.
  EXPECT_EQ(d["notifications"][2]["at"], "2024-01-22T21:30:00");
  p->RemoveNoti();
  EXPECT_TRUE(platform.Dump()["notifications"].empty());
}

TEST_F(BasePlatformTest, EditorPlatformKeepsTheBaseBehaviour) {
  services::EditorPlatform editor;
  editor.SendMail("a@b.c", "s", "b");
  editor.Vibrate();
  editor.AddNoti("T", "D");
  // Mail and vibration stop in the editor variant, so the default platform sees neither of them.
  EXPECT_EQ(platform.Dump()["vibrations"], 0);
  EXPECT_TRUE(platform.Dump()["opened"].empty());
  editor.RateUs("https://example.org/app");  // the one base operation that acts
  EXPECT_EQ(platform.Dump()["opened"].size(), 1u);
}

}  // namespace
