// The won daily challenges: recording wins, the questions the calendar asks, the stored form
// under "dc.save", reading it back after a restart, and stored values that cannot be read.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "challenges/DailyChallengeManager.h"
#include "challenges/DailyChallengeStruct.h"
#include "challenges/GameTarget.h"
#include "challenges/GameTargetManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "tests/common/StoreFixture.h"

namespace {

using challenges::ChallengeSt;
using challenges::DailyChallengeManager;
using challenges::DailyChallengeStruct;
using challenges::GameTarget;
using Date = NexmoorFramework::TimeTool::Date;
using nlohmann::json;

// Checks how won challenges are recorded, counted by month, stored as JSON under one key and read
// back. A win goes through the manager into the record of its day, and the whole table is then
// saved; a restart is played by reopening the file, emptying the manager and loading again. The
// manager is a singleton that outlives each test, so the fixture resets it before and after. The
// later tests put damaged values under the key and check that the old bytes reach a backup key
// before a new save replaces them.
constexpr const char* kKey = "dc.save";

// Gives each test a fresh store file and an empty manager. Helpers that read the store look at the
// saved bytes, while dc shows what is in memory, so a test can tell the two apart.
class ResultsStoreTest : public testkit::StoreFileTest {
 protected:
  DailyChallengeManager* dc = DailyChallengeManager::Instance();

  void SetUp() override {
    OpenFreshStore("dc");
    dc->ResetForNewRun();
    // Cleared last, so that the warnings counted later come from the test itself and not from its
    // preparation.
    engine::Log::ClearCapture();
  }
  void TearDown() override {
    dc->ResetForNewRun();
    StoreFileTest::TearDown();
  }
  // A new process on the same file: the store reopened, the manager empty, then start-up.
  void Restart() {
    Reopen();
    // Needed because loading leaves memory as it is when the key is missing: without the reset,
    // results from before the restart could pass for results read from the file.
    dc->ResetForNewRun();
    dc->Init();
  }
  // Fills in just the date key and the position, which together identify a won challenge, and
  // takes the path through HandleChallengeWin, so recording and saving are both exercised.
  void Win(const std::string& dateKey, int index) {
    GameTarget t;
    t.dateKey = dateKey;
    t.index = index;
    dc->HandleChallengeWin(t);
  }
  // A missing key gives a null JSON value. Text that is not JSON makes the parse throw, so tests
  // with damaged values compare the raw bytes through At instead.
  json Stored() {
    auto raw = store->Load(kKey);
    return raw ? json::parse(*raw) : json();
  }
  // The stored bytes under a key, or "<missing>".
  std::string At(const std::string& key) { return store->Load(key).value_or("<missing>"); }
  // Counts since the last ClearCapture, and Restart does not clear, so warnings from several
  // restarts add up.
  int Warnings() {
    int n = 0;
    for (auto& e : engine::Log::Captured())
      if (e.level == engine::LogLevel::Warning) ++n;
    return n;
  }
  static std::string LogText() {
    std::string all;
    for (auto& e : engine::Log::Captured()) all += e.text + "\n";
    return all;
  }
};

TEST_F(ResultsStoreTest, FreshInstallHasNoResults) {
  dc->Init();
  EXPECT_TRUE(dc->Data().empty());
  // Starting up without results must not write an empty table.
  EXPECT_FALSE(store->Exists(kKey));
  for (Date d : {Date(2020, 3, 1), Date(2021, 3, 15), Date(2100, 12, 31)}) {
    EXPECT_FALSE(dc->IsCompleted(d)) << d.ToString();
    // Asking about a day without wins gives null and must not create a record for it.
    EXPECT_EQ(dc->GetDailyChallengeStruct(d), nullptr);
  }
  for (int month = 1; month <= 12; ++month) EXPECT_EQ(dc->GetCompletedNum(2021, month), 0);
  EXPECT_TRUE(dc->DumpChallenges().is_null());
}

TEST_F(ResultsStoreTest, InitBuildsTheCatalogueToo) {
  dc->Init();
  EXPECT_NE(challenges::GameTargetManager::Instance()->GetTargetByIndex(1, 8), nullptr);
}

// The month and the day are padded to two digits but the year is not, so the year 999 gives a key
// of seven characters.
TEST_F(ResultsStoreTest, DateKeysPadMonthAndDay) {
  struct Case {
    Date date;
    const char* key;
  };
  for (const Case& c : {Case{Date(2021, 3, 5), "20210305"}, Case{Date(2021, 12, 15), "20211215"},
                        Case{Date(2020, 1, 1), "20200101"}, Case{Date(2100, 10, 9), "21001009"},
                        Case{Date(999, 1, 2), "9990102"}})
    EXPECT_EQ(DailyChallengeManager::GetDataKey(c.date), c.key);
}

TEST_F(ResultsStoreTest, WinningTheNormalChallengeOfADay) {
  Win("20210315", 8);
  EXPECT_TRUE(dc->IsCompleted(Date(2021, 3, 15)));
  EXPECT_FALSE(dc->IsCompleted(Date(2021, 3, 14)));
  EXPECT_EQ(dc->GetCompletedNum(2021, 3), 1);
  EXPECT_EQ(dc->GetCompletedNum(2021, 4), 0);
  DailyChallengeStruct* day = dc->GetDailyChallengeStruct(Date(2021, 3, 15));
  ASSERT_NE(day, nullptr);
  // Looking up by date and by key must reach the same record, not two copies that could drift
  // apart.
  EXPECT_EQ(day, dc->GetDailyChallengeStruct("20210315"));
  EXPECT_EQ(day->DateKey, "20210315");
  EXPECT_TRUE(day->IsCompleted(8));
  EXPECT_FALSE(day->IsCompleted(17));
  // With an index the question is about one challenge; without one it is whether the day has a won
  // challenge at all.
  EXPECT_TRUE(day->IsCompleted());
  // Saved at once, in the stored form.
  EXPECT_EQ(
      Stored(),
      json::parse(R"({"20210315":{"DateKey":"20210315","ChallengeSts":[{"Index":8,"IsCompleted":true}]}})"));
  EXPECT_EQ(dc->DumpChallenges(), Stored());
}

TEST_F(ResultsStoreTest, SecondChallengeOfTheSameDayJoinsItsRecord) {
  Win("20210315", 8);
  Win("20210315", 17);
  Win("20210316", 3);
  ASSERT_EQ(dc->Data().size(), 2u);
  const DailyChallengeStruct* day = dc->GetDailyChallengeStruct("20210315");
  ASSERT_NE(day, nullptr);
  // Entries stand in the order they were won, and a second win is appended to the day's record.
  EXPECT_EQ(day->ChallengeSts, (std::vector<ChallengeSt>{{8, true}, {17, true}}));
  // The month count is of days, not of wins: three wins on two days give 2.
  EXPECT_EQ(dc->GetCompletedNum(2021, 3), 2);
}

TEST_F(ResultsStoreTest, WinningTheSameChallengeAgainKeepsOneEntryButSavesAgain) {
  Win("20210315", 8);
  // Replaces the stored value behind the manager's back, so the entry found below can only come
  // from the second win saving again.
  ASSERT_TRUE(store->Save(kKey, "{}"));
  Win("20210315", 8);
  EXPECT_EQ(dc->GetDailyChallengeStruct("20210315")->ChallengeSts.size(), 1u);
  EXPECT_EQ(Stored()["20210315"]["ChallengeSts"].size(), 1u);
}

// A false result neither adds an entry for an unknown position nor takes back a win. The sentinel
// would be overwritten by a save, so finding it intact shows that none took place.
TEST_F(ResultsStoreTest, UpdateWithFalseChangesAndWritesNothing) {
  Win("20210315", 8);
  ASSERT_TRUE(store->Save(kKey, "\"sentinel\""));
  DailyChallengeStruct* day = dc->GetDailyChallengeStruct("20210315");
  day->UpdateChallenge(12, false);
  day->UpdateChallenge(8, false);
  EXPECT_EQ(day->ChallengeSts, (std::vector<ChallengeSt>{{8, true}}));
  EXPECT_EQ(At(kKey), "\"sentinel\"");
}

TEST_F(ResultsStoreTest, ResultsSurviveARestart) {
  const std::vector<std::pair<std::string, int>> wins = {{"20210315", 8},  {"20210315", 17}, {"20210301", 4},
                                                         {"20200229", 12}, {"20210315", 12}, {"20300101", 0}};
  for (auto& [key, index] : wins) Win(key, index);
  // A copy, because the restart empties the manager's own table.
  auto before = dc->Data();
  Restart();
  EXPECT_EQ(dc->Data(), before);
  // The order of winning survives the file: 12 was won last and stays last, so the entries are not
  // sorted by position.
  EXPECT_EQ(dc->GetDailyChallengeStruct("20210315")->ChallengeSts,
            (std::vector<ChallengeSt>{{8, true}, {17, true}, {12, true}}));
  EXPECT_EQ(dc->GetCompletedNum(2021, 3), 2);
  EXPECT_EQ(dc->GetCompletedNum(2020, 2), 1);
  EXPECT_EQ(dc->GetCompletedNum(2030, 1), 1);
  // A win after the restart adds to what was read, and nothing read is lost.
  Win("20210302", 9);
  Restart();
  EXPECT_EQ(dc->GetCompletedNum(2021, 3), 3);
  // The six wins fall on four days, so the new day makes five records.
  EXPECT_EQ(dc->Data().size(), before.size() + 1);
  for (auto& [key, day] : before) EXPECT_EQ(dc->Data().at(key), day) << key;
  EXPECT_EQ(Warnings(), 0);
}

// A missing key is no news, not an empty table: Load leaves the results in memory alone. Compare
// the unreadable value further down, which does empty them.
TEST_F(ResultsStoreTest, LoadWithoutTheKeyKeepsWhatIsInMemory) {
  Win("20210315", 8);
  ASSERT_TRUE(store->Remove(kKey));
  dc->Load();
  EXPECT_TRUE(dc->IsCompleted(Date(2021, 3, 15)));
}

// Stored days only count for the days the month has, and only with a won entry.
TEST_F(ResultsStoreTest, MonthCountsFollowTheLengthOfTheMonth) {
  ASSERT_TRUE(store->Save(kKey, R"({
    "20200229": {"DateKey": "20200229", "ChallengeSts": [{"Index": 1, "IsCompleted": true}]},
    "20210228": {"DateKey": "20210228", "ChallengeSts": [{"Index": 1, "IsCompleted": true}]},
    "20210229": {"DateKey": "20210229", "ChallengeSts": [{"Index": 1, "IsCompleted": true}]},
    "20210131": {"DateKey": "20210131", "ChallengeSts": [{"Index": 1, "IsCompleted": true}]},
    "20210430": {"DateKey": "20210430", "ChallengeSts": [{"Index": 1, "IsCompleted": true}]},
    "20210431": {"DateKey": "20210431", "ChallengeSts": [{"Index": 1, "IsCompleted": true}]},
    "20210401": {"DateKey": "20210401", "ChallengeSts": [{"Index": 2, "IsCompleted": false}]},
    "20210402": {"DateKey": "20210402", "ChallengeSts": []}
  })"));
  dc->Load();
  struct Case {
    int year, month, count;
  };
  // April 2021 has four stored entries but counts 1: the 30th is won, the 31st does not exist, the
  // 1st is not won and the 2nd has no entries. February 2021 likewise counts the 28th and not the
  // 29th.
  for (const Case& c : {Case{2020, 2, 1}, Case{2021, 2, 1}, Case{2021, 1, 1}, Case{2021, 4, 1}})
    EXPECT_EQ(dc->GetCompletedNum(c.year, c.month), c.count) << c.year << "-" << c.month;
  EXPECT_FALSE(dc->IsCompleted(Date(2021, 4, 1)));
  EXPECT_FALSE(dc->IsCompleted(Date(2021, 4, 2)));
  // A day with an empty list is still loaded as a record, so a non-null record does not mean that
  // the day was won.
  EXPECT_NE(dc->GetDailyChallengeStruct(Date(2021, 4, 2)), nullptr);
}

TEST_F(ResultsStoreTest, EveryDayOfAMonthWon) {
  // The remainder keeps positions between 0 and 17; day 18 gets position 0, which must count as a
  // win like the others.
  for (int day = 1; day <= 31; ++day) Win(DailyChallengeManager::GetDataKey(Date(2021, 3, day)), day % 18);
  EXPECT_EQ(dc->GetCompletedNum(2021, 3), 31);
  Restart();
  EXPECT_EQ(dc->GetCompletedNum(2021, 3), 31);
  EXPECT_EQ(dc->GetCompletedNum(2021, 4), 0);
}

TEST(DailyChallengeStructTest, LookupsByIndex) {
  DailyChallengeStruct day("20210315");
  // Position 8 appears twice with different flags, to fix which entry each lookup uses.
  day.ChallengeSts = {{8, true}, {3, false}, {8, false}};
  ASSERT_NE(day.GetDataByIndex(8), nullptr);
  // The pointer leads into the vector itself, so adding an entry afterwards may leave it dangling.
  EXPECT_EQ(day.GetDataByIndex(8), &day.ChallengeSts[0]);  // the first entry
  EXPECT_FALSE(day.IsCompleted(8));                        // the last entry's flag
  EXPECT_FALSE(day.IsCompleted(3));
  EXPECT_EQ(day.GetDataByIndex(5), nullptr);
  EXPECT_FALSE(day.IsCompleted(5));
  // The first entry is won, and one won entry is enough for the day, although asking for position
  // 8 says no.
  EXPECT_TRUE(day.IsCompleted());
  day.ChallengeSts[0].IsCompleted = false;
  EXPECT_FALSE(day.IsCompleted());
  DailyChallengeStruct empty;
  EXPECT_EQ(empty.DateKey, "");
  EXPECT_FALSE(empty.IsCompleted());
  // A new record has room reserved for the three challenges of a day.
  EXPECT_GE(empty.ChallengeSts.capacity(), 3u);
  ChallengeSt st;
  EXPECT_EQ(st.Index, 0);
  EXPECT_FALSE(st.IsCompleted);
}

TEST_F(ResultsStoreTest, UpdateMarksAnExistingEntryWon) {
  DailyChallengeStruct* day = dc->AddDailyChallenge("20210315", DailyChallengeStruct("20210315"));
  // The returned pointer is the manager's own record, so this edit changes the table in memory. It
  // reaches the file with the UpdateChallenge call below, which saves by itself.
  day->ChallengeSts = {{4, false}};
  day->UpdateChallenge(4, true);
  EXPECT_EQ(day->ChallengeSts, (std::vector<ChallengeSt>{{4, true}}));
  EXPECT_EQ(Stored()["20210315"]["ChallengeSts"], json::parse(R"([{"Index":4,"IsCompleted":true}])"));
}

// The second record is dropped with a log entry and the caller gets the existing one, so results
// already recorded for a day cannot be replaced by adding it again.
TEST_F(ResultsStoreTest, AddingAKeyTwiceKeepsTheFirstRecord) {
  DailyChallengeStruct first("20210315");
  first.ChallengeSts = {{2, true}};
  DailyChallengeStruct* a = dc->AddDailyChallenge(Date(2021, 3, 15), first);
  DailyChallengeStruct* b = dc->AddDailyChallenge("20210315", DailyChallengeStruct("other"));
  EXPECT_EQ(a, b);
  EXPECT_EQ(b->DateKey, "20210315");
  EXPECT_EQ(b->ChallengeSts.size(), 1u);
  EXPECT_FALSE(engine::Log::Captured().empty());
}

// Values that cannot be read: kept under a backup key, the results start empty with a
// warning, and the next win writes a fresh value while the backup stays.
TEST_F(ResultsStoreTest, UnreadableStoredValuesAreKeptAside) {
  // The list goes from text that is no JSON, through wrong shapes, to single fields of the wrong
  // type. The last two are integers that do not fit: 4294967304 is 2^32 + 8 and would become the
  // valid position 8 if cut to 32 bits, and 2^64 - 1 would turn into -1.
  const std::vector<std::string> bad = {
      "{not json",
      "[1, 2, 3]",
      R"({"20210315": 5})",
      R"({"20210315": {"DateKey": "20210315"}})",
      R"({"20210315": {"DateKey": 20210315, "ChallengeSts": []}})",
      R"({"20210315": {"DateKey": "20210315", "ChallengeSts": [{"Index": "8", "IsCompleted": true}]}})",
      R"({"20210315": {"DateKey": "20210315", "ChallengeSts": [{"Index": 8, "IsCompleted": 1}]}})",
      R"({"20210315": {"DateKey": "20210315", "ChallengeSts": [{"Index": 4294967304, "IsCompleted": true}]}})",
      R"({"20210315": {"DateKey": "20210315", "ChallengeSts": [{"Index": 18446744073709551615, "IsCompleted": true}]}})",
  };
  for (const std::string& value : bad) {
    SCOPED_TRACE(value);
    Reopen();
    // Backups from the round before would push this value to a numbered key, so both keys are
    // emptied first.
    for (const char* k : {kKey, "dc.save.unreadable"}) ASSERT_TRUE(store->Remove(k));
    ASSERT_TRUE(store->Save(kKey, value));
    Win("20200101", 1);  // in memory before the restart; must not leak into the next run
    // The win above saved the table over the damaged value, so it has to be put back before the
    // restart.
    ASSERT_TRUE(store->Save(kKey, value));
    engine::Log::ClearCapture();
    Restart();
    EXPECT_TRUE(dc->Data().empty());
    EXPECT_GE(Warnings(), 1);
    ASSERT_TRUE(store->Exists("dc.save.unreadable"));
    EXPECT_EQ(At("dc.save.unreadable"), value);
    EXPECT_EQ(At(kKey), value);  // untouched until the next win
    Win("20210315", 8);
    // The new value holds just what is in memory, here the one win since the restart.
    EXPECT_EQ(Stored(), dc->ToJson());
    EXPECT_EQ(At("dc.save.unreadable"), value);
  }
}

TEST_F(ResultsStoreTest, EachUnreadableValueGetsItsOwnBackup) {
  ASSERT_TRUE(store->Save(kKey, "first bad"));
  Restart();
  // A good save in between puts a readable value under the key, so the next damaged one arrives as
  // a separate event and must not replace the first backup.
  Win("20210315", 8);
  ASSERT_TRUE(store->Save(kKey, "second bad"));
  Restart();
  Restart();  // the same bad value read twice is kept once
  EXPECT_EQ(At("dc.save.unreadable"), "first bad");
  EXPECT_EQ(At("dc.save.unreadable.2"), "second bad");
  // The second restart finds its value already among the backups and adds no copy. Without that
  // comparison, each start before the next win would leave another one.
  EXPECT_FALSE(store->Exists("dc.save.unreadable.3"));
  // A value that is JSON but no table of days is kept beside the earlier copies.
  ASSERT_TRUE(store->Save(kKey, "[1, 2]"));
  Restart();
  EXPECT_EQ(At("dc.save.unreadable.3"), "[1, 2]");
  EXPECT_EQ(At("dc.save.unreadable"), "first bad");
}

// While another program holds the file's write lock no copy can be made at start-up; the first
// save after the lock is gone copies the old value aside before it writes.
TEST_F(ResultsStoreTest, ValueThatCouldNotBeCopiedIsCopiedBeforeItIsOverwritten) {
  ASSERT_TRUE(store->Save(kKey, "{broken"));
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once but still lets others read, so the restart
  // below can see the damaged value and yet cannot store a copy of it.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  Restart();
  EXPECT_TRUE(dc->Data().empty());
  EXPECT_FALSE(store->Exists("dc.save.unreadable"));
  // The win is kept in memory although its save fails, and the old value stays as the only copy.
  Win("20210315", 8);  // still locked: nothing is written
  EXPECT_EQ(At(kKey), "{broken");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  Win("20210316", 2);
  // Copying has to come before writing; the other way round, the only copy of the old value would
  // be gone. The same save also brings in the win made under the lock, hence two days.
  EXPECT_EQ(At("dc.save.unreadable"), "{broken");
  EXPECT_EQ(Stored(), dc->ToJson());
  EXPECT_EQ(dc->Data().size(), 2u);
}

TEST_F(ResultsStoreTest, ReadingAnUnreadableValueDropsWhatWasInMemory) {
  Win("20210315", 8);
  ASSERT_TRUE(store->Save(kKey, R"({"20210315": []})"));
  dc->Load();
  // The file has a value here, even if a damaged one, so memory must not go on showing results
  // that the file does not hold.
  EXPECT_TRUE(dc->Data().empty());
  EXPECT_FALSE(dc->IsCompleted(Date(2021, 3, 15)));
}

// The dump reads the store and not the manager's table: JSON of a foreign shape comes back
// unchanged, and text that does not parse comes back as a JSON string.
TEST_F(ResultsStoreTest, DumpShowsTheValueExactlyAsStored) {
  ASSERT_TRUE(store->Save(kKey, R"({"x": [1, 2]})"));
  EXPECT_EQ(dc->DumpChallenges(), json::parse(R"({"x": [1, 2]})"));
  ASSERT_TRUE(store->Save(kKey, "not json"));
  EXPECT_EQ(dc->DumpChallenges(), json("not json"));
}

// One damaged day must not hide the others: the readable days are kept (and written back with
// the next win), the whole stored value as it was read is kept under the backup key.
TEST_F(ResultsStoreTest, ReadableDaysSurviveADamagedDay) {
  // The 14th and 16th are readable, the 15th has a string as its index and the 17th is a plain
  // number. The 16th has two entries, so the check below also shows that a good day is read whole
  // and in order.
  const std::string value =
      R"({"20210314": {"DateKey": "20210314", "ChallengeSts": [{"Index": 3, "IsCompleted": true}]},)"
      R"( "20210315": {"DateKey": "20210315", "ChallengeSts": [{"Index": "0", "IsCompleted": true}]},)"
      R"( "20210316": {"DateKey": "20210316", "ChallengeSts": [{"Index": 8, "IsCompleted": true},)"
      R"(                                                      {"Index": 2, "IsCompleted": true}]},)"
      R"( "20210317": 5})";
  ASSERT_TRUE(store->Save(kKey, value));
  Restart();
  EXPECT_TRUE(dc->IsCompleted(Date(2021, 3, 14)));
  EXPECT_FALSE(dc->IsCompleted(Date(2021, 3, 15)));
  EXPECT_TRUE(dc->IsCompleted(Date(2021, 3, 16)));
  EXPECT_EQ(dc->GetCompletedNum(2021, 3), 2);
  ASSERT_NE(dc->GetDailyChallengeStruct("20210316"), nullptr);
  EXPECT_EQ(dc->GetDailyChallengeStruct("20210316")->ChallengeSts,
            (std::vector<ChallengeSt>{ChallengeSt(8, true), ChallengeSt(2, true)}));
  EXPECT_EQ(At("dc.save.unreadable"), value);
  // The log has to name each dropped day, since the calendar just shows it as not won.
  EXPECT_NE(LogText().find("20210315"), std::string::npos);
  EXPECT_NE(LogText().find("20210317"), std::string::npos);

  Win("20210320", 1);
  const json stored = Stored();
  // The next win writes the readable days and the new one only, so from here on the damaged days
  // exist solely in the backup.
  EXPECT_EQ(stored, dc->ToJson());
  for (const char* day : {"20210314", "20210316", "20210320"}) EXPECT_TRUE(stored.contains(day)) << day;
  EXPECT_EQ(At("dc.save.unreadable"), value);
  // The next start reads the written value whole; the backup stays as it is, no second copy.
  Restart();
  EXPECT_EQ(dc->GetCompletedNum(2021, 3), 3);
  EXPECT_FALSE(store->Exists("dc.save.unreadable.2"));
}

// A value nested far deeper than any results is unreadable, not a crash, and `dump challenges`
// shows it as the stored text.
TEST_F(ResultsStoreTest, DeeplyNestedValueIsKeptAsideAndDumpedAsText) {
  // Nested 60000 levels deep, once as the whole value and once inside a day, so neither the outer
  // check nor the reading of a single day may fail on depth.
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  for (const std::string& value : {deep, R"({"20210315": )" + deep + "}"}) {
    ASSERT_TRUE(store->Remove("dc.save.unreadable"));
    ASSERT_TRUE(store->Save(kKey, value));
    Restart();
    EXPECT_TRUE(dc->Data().empty());
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both texts of 120000 characters on
    // a failure.
    EXPECT_TRUE(At("dc.save.unreadable") == value);
    const json dumped = dc->DumpChallenges();
    ASSERT_TRUE(dumped.is_string());
    EXPECT_TRUE(dumped.get<std::string>() == value);
  }
}

TEST_F(ResultsStoreTest, WithoutAStoreResultsStayInMemory) {
  // With no store set, a win still counts for the running game, while Save returns false and the
  // dump is null.
  eng->SetSaveStore(nullptr);
  Win("20210315", 8);
  EXPECT_TRUE(dc->IsCompleted(Date(2021, 3, 15)));
  EXPECT_FALSE(dc->Save());
  EXPECT_TRUE(dc->DumpChallenges().is_null());
  eng->SetSaveStore(store.get());
  // Putting the store back does not save by itself, so the win made without it is still missing
  // from the file.
  EXPECT_FALSE(store->Exists(kKey));
}

}  // namespace
