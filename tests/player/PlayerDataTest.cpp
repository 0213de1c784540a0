// The player record: defaults, the stored form, loading into the existing record, the save points
// of the manager, and the round status pairs.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "tests/common/Dates.h"
#include "tests/common/StoreFixture.h"

namespace {

using player::PlayerData;
using player::PlayerManager;

// Gives each test an engine with a stopped clock and a new store. The engine is made first because
// a new record takes its login time from the engine's clock.
class PlayerStoreTest : public testkit::StoreFileTest {
 protected:
  void SetUp() override {
    eng = std::make_unique<engine::Engine>();
    eng->clock.SetFixed(testkit::At(2025, 11, 3, 8, 30, 15));
    OpenFreshStore("player");
    // Cleared last, so that Warnings() does not count anything logged while the engine and the
    // store were being set up.
    engine::Log::ClearCapture();
  }
  // Writes raw text under the record's key without going through the manager, which lets a test
  // store text that SaveData would not produce. A failed ASSERT in here leaves Put alone: the test
  // is marked as failed but runs on.
  void Put(const std::string& value) { ASSERT_TRUE(store->Save("player_data_save", value)); }
  // Counts warnings from every source since SetUp, so the exact totals in the tests also catch
  // unexpected ones.
  int Warnings() {
    int n = 0;
    for (auto& e : engine::Log::Captured())
      if (e.level == engine::LogLevel::Warning) ++n;
    return n;
  }
};

TEST_F(PlayerStoreTest, FreshRecordDefaults) {
  PlayerData d;
  EXPECT_FALSE(d.isInGaming);
  EXPECT_FALSE(d.isInChallenge);
  EXPECT_EQ(d.gameStartNumber, 5);
  EXPECT_EQ(d.curLeftRewardAdTimes, 3);
  EXPECT_FLOAT_EQ(d.newLevelTime, 30);
  EXPECT_TRUE(d.isNewUser);
  // These flags start as true, so a save that lacks one of them reads as "not yet happened" or
  // "switched on".
  for (bool flag : {d.isFirstMerge15, d.isFirstMerge20, d.isFirstNewUserTeach, d.isFirstNewUserStep1,
                    d.isFirstNewUserStep3, d.isFirstAllNewUserStep, d.isFirstMerge15ForLog,
                    d.isFirstMerge20ForLog, d.isFirstShowChallengeGuide, d.isFirstShowCalendar,
                    d.isFirstShowGameTarget, d.isEffectOn, d.isVibrationOn})
    EXPECT_TRUE(flag);
  for (int v : d.blockData) EXPECT_EQ(v, 0);
  for (int v : d.blockConnectData) EXPECT_EQ(v, 0);
  EXPECT_EQ(d.curGameTarget.targetNumber, 20);
  EXPECT_EQ(d.curGameTarget.targetCount, 3);
  // The login time has no constant default; it is the fixed clock of SetUp, 2025-11-03 08:30:15.
  EXPECT_EQ(d.time1DLogin.year, 2025);
  EXPECT_EQ(d.time1DLogin.minute, 30);
}

TEST_F(PlayerStoreTest, StoredFieldNamesInDeclaredOrder) {
  PlayerData d;
  // 13.2 has no exact float form. Widened to double it would print as 13.199999809..., so the
  // check at the end shows that the shortest text is stored.
  d.newLevelTime = 13.2f;
  auto j = d.ToJson();
  std::vector<std::string> keys;
  // The expected order is not alphabetical, so the JSON type has to keep the order of insertion;
  // one that sorts its keys would fail here.
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  const std::vector<std::string> want = {"isInGaming",
                                         "isInChallenge",
                                         "gameStartNumber",
                                         "curTwentyCount",
                                         "curScore",
                                         "maxScore",
                                         "curLevelTime",
                                         "newLevelTime",
                                         "curLeftRewardAdTimes",
                                         "blockData",
                                         "blockConnectData",
                                         "isFirstMerge15",
                                         "isFirstMerge20",
                                         "curGameTarget",
                                         "challengeLeftTime",
                                         "isNewUser",
                                         "isEffectOn",
                                         "isVibrationOn",
                                         "curDiamond",
                                         "userRoundCount",
                                         "time1DLogin",
                                         "has1DLogin",
                                         "has7DLogin",
                                         "isFirstNewUserTeach",
                                         "isFirstNewUserStep1",
                                         "isFirstNewUserStep3",
                                         "isFirstAllNewUserStep",
                                         "isFirstMerge15ForLog",
                                         "isFirstMerge20ForLog",
                                         "isFirstShowChallengeGuide",
                                         "isFirstShowCalendar",
                                         "isFirstShowGameTarget",
                                         "rateLastShowRoundCount",
                                         "rateShowTimes",
                                         "dailyChallengeShowTimes"};
  EXPECT_EQ(keys, want);
  std::vector<std::string> targetKeys;
  for (auto it = j["curGameTarget"].begin(); it != j["curGameTarget"].end(); ++it)
    targetKeys.push_back(it.key());
  // Names are matched letter by letter, "diffculty" included. A stored value under any other
  // spelling would count as absent and load as the default.
  EXPECT_EQ(targetKeys,
            (std::vector<std::string>{"targetType", "targetNumber", "targetCount", "targetTime", "upRowCount",
                                      "speedScale", "timeScale", "diffculty", "index", "dateKey"}));
  // The lengths are part of the stored form: the loading test below shows an array of another
  // length being refused as a whole.
  EXPECT_EQ(j["blockData"].size(), 48u);
  EXPECT_EQ(j["blockConnectData"].size(), 96u);
  EXPECT_EQ(j["time1DLogin"], "2025-11-03T08:30:15");
  EXPECT_EQ(j["newLevelTime"].dump(), "13.2");
}

// The values set here differ from the defaults, so a field that was not saved or not read shows
// up. Index 95 is the last of blockConnectData, which catches a loop that stops early.
TEST_F(PlayerStoreTest, SaveAndReadBackGiveTheSameRecord) {
  PlayerManager a;
  PlayerData& d = *a.GetPlayerData();
  d.isInGaming = true;
  d.maxScore = 1234;
  d.curLevelTime = 4.25f;
  d.blockData[7] = 19;
  d.blockConnectData[95] = 1;
  d.curGameTarget.targetType = challenges::GameTargetType::UpMoreRowsOneTime;
  d.curGameTarget.timeScale = 1.6f;
  d.curGameTarget.dateKey = "20210315";
  d.isNewUser = false;
  ASSERT_TRUE(a.SaveData());
  PlayerManager b;
  b.Init();
  // Comparing the dumps covers every field that Dump writes, without a list to keep up to date
  // here.
  EXPECT_EQ(b.Dump(), a.Dump());
  EXPECT_EQ(Warnings(), 0);
}

// Five entries are bad and each gives one warning: text for gameStartNumber, a bool for
// curLevelTime, 3 elements for blockData, a number for dateKey, and a time that is no date. The
// unknown field and the absent ones pass without a warning. One bad field does not spoil its
// neighbours: targetNumber still loads beside the bad dateKey.
TEST_F(PlayerStoreTest, LoadingFillsTheExistingRecord) {
  Put(R"({"maxScore": 77, "isNewUser": false, "someFutureField": [1, 2], "gameStartNumber": "ten",
          "curLevelTime": true, "blockData": [1, 2, 3], "curGameTarget": {"targetNumber": 23, "dateKey": 5},
          "time1DLogin": "yesterday"})");
  PlayerManager m;
  // Taken before reading, because other objects may hold this pointer across a load; a replaced
  // record would leave them with a stale one.
  PlayerData* before = m.GetPlayerData();
  m.ReadData();
  PlayerData& d = *m.GetPlayerData();
  EXPECT_EQ(&d, before);      // the same object, filled in place
  EXPECT_EQ(d.maxScore, 77);  // present
  EXPECT_FALSE(d.isNewUser);
  EXPECT_EQ(d.curLeftRewardAdTimes, 3);  // absent: default
  EXPECT_EQ(d.gameStartNumber, 5);       // wrong type: default
  EXPECT_FLOAT_EQ(d.curLevelTime, 0);
  for (int v : d.blockData) EXPECT_EQ(v, 0);  // wrong length: default
  EXPECT_EQ(d.curGameTarget.targetNumber, 23);
  EXPECT_EQ(d.curGameTarget.dateKey, "");
  EXPECT_EQ(d.time1DLogin.year, 2025);
  EXPECT_EQ(Warnings(), 5);
}

// Three fields, three warnings: 99999999999 is above the 2147483647 of a 32-bit int, one element
// of blockData is a fraction, and -4 is no valid count.
TEST_F(PlayerStoreTest, OutOfRangeIntegersAndBadArrayElementsAreRejected) {
  std::string arr = "[";
  // Builds 48 elements, the right length, all 2 except for 1.5 at index 10. The array can
  // therefore be refused for that element alone.
  for (int i = 0; i < 48; ++i) arr += (i ? "," : "") + std::string(i == 10 ? "1.5" : "2");
  arr += "]";
  Put(R"({"curScore": 99999999999, "blockData": )" + arr + R"(, "userRoundCount": -4})");
  PlayerManager m;
  m.ReadData();
  EXPECT_EQ(Warnings(), 3);
  EXPECT_EQ(m.GetPlayerData()->curScore, 0);
  // Element 0 was a valid 2 in the text. Reading 0 shows that one bad element discards the whole
  // array and does not leave it half filled.
  EXPECT_EQ(m.GetPlayerData()->blockData[0], 0);
  EXPECT_EQ(m.GetPlayerData()->userRoundCount, 0);  // a count is never negative: the default
}

TEST_F(PlayerStoreTest, UnreadableValueIsKeptAsideAndDefaultsStand) {
  Put("{not json");
  PlayerManager m;
  m.ReadData();
  EXPECT_TRUE(m.GetPlayerData()->isNewUser);
  // The text is copied to a second key because the next save would overwrite the original, and
  // with it the chance to recover the data.
  EXPECT_TRUE(store->Exists("player_data_save.unreadable"));
  EXPECT_EQ(*store->Load("player_data_save.unreadable"), "{not json");
  // A value that parses but is no record is kept aside as well, before any save replaces it.
  Put("[1, 2, 3]");
  PlayerManager n;
  n.ReadData();
  EXPECT_TRUE(n.GetPlayerData()->isNewUser);
  // The first copy already holds the plain name, so the second one gets a number and both survive.
  EXPECT_TRUE(store->Exists("player_data_save.unreadable.2"));
  EXPECT_EQ(*store->Load("player_data_save.unreadable.2"), "[1, 2, 3]");  // as it was read
}

TEST_F(PlayerStoreTest, NoEntryKeepsTheDefaults) {
  PlayerManager m;
  m.Init();
  EXPECT_TRUE(m.GetPlayerData()->isNewUser);
  // Init on an empty store reads without writing; the entry first appears at a save point.
  EXPECT_FALSE(store->Exists("player_data_save"));
}

// AddRateShowTimes raises the count, notes the current round (6) and saves. The maxScore of 500 is
// set after that save and is lost on reopening, so fresh sees 1 for the count but 0 for the score.
TEST_F(PlayerStoreTest, RatePromptSavesAtOnceLaterChangesWaitForTheNextSavePoint) {
  PlayerManager m;
  m.GetPlayerData()->userRoundCount = 6;
  m.AddRateShowTimes();
  EXPECT_EQ(m.GetPlayerData()->rateShowTimes, 1);
  EXPECT_EQ(m.GetPlayerData()->rateLastShowRoundCount, 6);
  m.GetPlayerData()->maxScore = 500;
  Reopen();
  PlayerManager fresh;
  fresh.Init();
  EXPECT_EQ(fresh.GetPlayerData()->rateShowTimes, 1);
  EXPECT_EQ(fresh.GetPlayerData()->maxScore, 0);
}

// The store is shared, so saving the record must replace its own entry and not the whole contents.
TEST_F(PlayerStoreTest, SavingTheRecordLeavesOtherKeysInPlace) {
  ASSERT_TRUE(store->Save("dc.save", R"({"x":1})"));
  PlayerManager m;
  m.SaveData();
  EXPECT_EQ(*store->Load("dc.save"), R"({"x":1})");
}

// Works in memory without engine or store, so a plain TEST is enough. Setting a target switches
// the pair from classic round to challenge, so the two flags are not left true together.
TEST(PlayerStatus, SetGameTargetMarksAChallengeEvenDuringAClassicRound) {
  PlayerManager m;
  PlayerData& d = *m.GetPlayerData();
  d.isInGaming = true;
  d.isInChallenge = false;
  challenges::GameTarget t;
  t.targetType = challenges::GameTargetType::TimeLimitedTarget;
  t.targetNumber = 24;
  m.SetGameTarget(t);
  EXPECT_FALSE(d.isInGaming);
  EXPECT_TRUE(d.isInChallenge);
  EXPECT_EQ(d.curGameTarget.targetNumber, 24);
  // Set by hand next to the challenge flag, which is still true, so that SetNormalGameStatus has
  // to clear both.
  d.isInGaming = true;
  m.SetNormalGameStatus();
  EXPECT_FALSE(d.isInGaming);
  EXPECT_FALSE(d.isInChallenge);
}

// A dot in the name leads into the nested target. The text is read according to the type of the
// field: 20260101 would pass for a number, yet it is stored as text in dateKey, with or without
// quotes.
TEST(PlayerSetField, DriverSetsFieldsByNameWithTypeChecks) {
  PlayerManager m;
  std::string err;
  EXPECT_TRUE(m.SetField("isNewUser", "false", &err)) << err;
  EXPECT_FALSE(m.GetPlayerData()->isNewUser);
  EXPECT_TRUE(m.SetField("maxScore", "250", &err));
  EXPECT_EQ(m.GetPlayerData()->maxScore, 250);
  EXPECT_TRUE(m.SetField("curGameTarget.targetNumber", "22", &err));
  EXPECT_EQ(m.GetPlayerData()->curGameTarget.targetNumber, 22);
  EXPECT_TRUE(m.SetField("curGameTarget.dateKey", "20260101", &err)) << err;  // a bare word is text
  EXPECT_EQ(m.GetPlayerData()->curGameTarget.dateKey, "20260101");
  EXPECT_TRUE(m.SetField("curGameTarget.dateKey", "\"20260102\"", &err)) << err;
  EXPECT_EQ(m.GetPlayerData()->curGameTarget.dateKey, "20260102");
  EXPECT_TRUE(m.SetField("time1DLogin", "2026-02-01T10:00:00", &err)) << err;
  EXPECT_EQ(m.GetPlayerData()->time1DLogin.month, 2);
  // A refused value must leave the field as it was, here the 250 set above, and the message has to
  // name the field so that the caller can tell which setting failed.
  EXPECT_FALSE(m.SetField("maxScore", "lots", &err));
  EXPECT_NE(err.find("maxScore"), std::string::npos);
  EXPECT_EQ(m.GetPlayerData()->maxScore, 250);
  EXPECT_FALSE(m.SetField("noSuchField", "1", &err));
  EXPECT_NE(err.find("unknown"), std::string::npos);
}

}  // namespace
