// Stored records that are damaged or hostile: kept aside byte for byte, never re-serialised,
// and every field brought back into its range before the game reads it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "challenges/GameTarget.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"
#include "tests/common/StoreFixture.h"

namespace {

using challenges::GameTargetType;
using player::PlayerData;
using player::PlayerManager;

std::string Nested(int depth) {
  return std::string(static_cast<size_t>(depth), '[') + std::string(static_cast<size_t>(depth), ']');
}

class StoredRecordTest : public testkit::StoreFileTest {
 protected:
  void SetUp() override {
    OpenFreshStore("record");
    engine::Log::SetStderr(false);
    engine::Log::ClearCapture();
  }
  void TearDown() override {
    StoreFileTest::TearDown();
    engine::Log::SetStderr(true);
  }
  void Put(const std::string& value) { ASSERT_TRUE(store->Save("player_data_save", value)); }
  std::string At(const std::string& key) { return store->Load(key).value_or("<missing>"); }
  std::string Warnings() {
    std::string all;
    for (auto& e : engine::Log::Captured())
      if (e.level == engine::LogLevel::Warning) all += e.text + "\n";
    return all;
  }
};

// A value that parses but is no record is kept aside exactly as it was read; a copy made by
// writing the parsed value out again could differ, and a deep one overflowed the writer.
TEST_F(StoredRecordTest, ValuesThatAreNoRecordAreKeptAsideByteForByte) {
  const std::vector<std::string> values = {"[1, 2,  3]", "  \"text\" ", "12.50", Nested(60000),
                                           "[{\"a\": " + Nested(5000) + "}]"};
  int n = 0;
  for (const std::string& v : values) {
    SCOPED_TRACE(v.substr(0, 40));
    Put(v);
    PlayerManager m;
    m.ReadData();
    EXPECT_TRUE(m.GetPlayerData()->isNewUser);
    const std::string backup = "player_data_save.unreadable" + (n ? "." + std::to_string(n + 1) : "");
    // (Compared whole, printed short: some of these are megabytes of brackets.)
    EXPECT_TRUE(At(backup) == v) << At(backup).substr(0, 40);
    EXPECT_TRUE(At("player_data_save") == v);  // until the next save point
    // The record the game writes next is its own, readable one.
    ASSERT_TRUE(m.SaveData());
    EXPECT_EQ(nlohmann::json::parse(At("player_data_save")), nlohmann::json::parse(m.Dump().dump()));
    ++n;
  }
}

// A record nested beyond any depth the game writes is unreadable, not a crash: inside an object
// the deep part sits where a field would be.
TEST_F(StoredRecordTest, DeeplyNestedFieldsAreUnreadableNotACrash) {
  const std::string v = "{\"curScore\": 7, \"curGameTarget\": {\"targetNumber\": " + Nested(60000) + "}}";
  Put(v);
  PlayerManager m;
  m.ReadData();
  EXPECT_EQ(m.GetPlayerData()->curScore, 0);
  EXPECT_TRUE(At("player_data_save.unreadable") == v);
  // The driver's `player set` reads outside text the same way.
  std::string err;
  EXPECT_FALSE(m.SetField("curScore", Nested(60000), &err));
  EXPECT_FALSE(err.empty());
  EXPECT_LT(err.size(), 500u) << err.substr(0, 100);
}

// Each field out of its range takes its default, with a warning that names it; the fields
// next to it keep their stored values.
TEST_F(StoredRecordTest, FieldsOutOfRangeTakeTheirDefaults) {
  struct Case {
    const char* field;
    const char* stored;
  };
  const std::vector<Case> bad = {
      {"gameStartNumber", "7"},
      {"gameStartNumber", "-5"},
      {"curTwentyCount", "-1"},
      {"curScore", "-10"},
      {"maxScore", "-1"},
      {"maxScore", "2147483647"},
      {"curLevelTime", "3.4e38"},
      {"curLevelTime", "-2"},
      {"newLevelTime", "3.4e38"},
      {"newLevelTime", "0"},
      {"newLevelTime", "-13"},
      {"curLeftRewardAdTimes", "2147483647"},
      {"curLeftRewardAdTimes", "-1"},
      {"challengeLeftTime", "3.4e38"},
      {"challengeLeftTime", "-1"},
      {"curDiamond", "-3"},
      {"userRoundCount", "-4"},
      {"rateLastShowRoundCount", "-1"},
      {"rateShowTimes", "-1"},
      {"dailyChallengeShowTimes", "-1"},
      {"curGameTarget.targetType", "99"},
      {"curGameTarget.targetType", "-1"},
      {"curGameTarget.targetNumber", "99"},
      {"curGameTarget.targetNumber", "0"},
      {"curGameTarget.targetCount", "0"},
      {"curGameTarget.targetCount", "2147483647"},
      {"curGameTarget.targetTime", "3.4e38"},
      {"curGameTarget.targetTime", "0"},
      {"curGameTarget.upRowCount", "0"},
      {"curGameTarget.upRowCount", "100"},
      {"curGameTarget.timeScale", "0"},
      {"curGameTarget.timeScale", "3.4e38"},
      {"curGameTarget.speedScale", "-1"},
      {"curGameTarget.diffculty", "3"},
      {"curGameTarget.index", "18"},
      {"curGameTarget.index", "-1"},
      {"curGameTarget.dateKey", "\"2021-03-15\""},
  };
  const PlayerData fresh;
  const nlohmann::json defaults = nlohmann::json::parse(fresh.ToJson().dump());
  for (const Case& c : bad) {
    SCOPED_TRACE(std::string(c.field) + " = " + c.stored);
    std::string field = c.field, sub;
    if (field.rfind("curGameTarget.", 0) == 0) {
      sub = field.substr(14);
      field = "curGameTarget";
    }
    nlohmann::json stored = {{"maxScore", 120}, {"isNewUser", false}};
    if (sub.empty())
      stored[field] = nlohmann::json::parse(c.stored);
    else
      stored["curGameTarget"] = {
          {sub == "targetCount" ? "targetNumber" : "targetCount", sub == "targetCount" ? 21 : 2},
          {sub, nlohmann::json::parse(c.stored)}};
    Put(stored.dump());
    engine::Log::ClearCapture();
    PlayerManager m;
    m.ReadData();
    const nlohmann::json got = nlohmann::json::parse(m.Dump().dump());
    if (sub.empty()) {
      EXPECT_EQ(got[field], defaults[field]);
    } else {
      EXPECT_EQ(got["curGameTarget"][sub], defaults["curGameTarget"][sub]);
      if (sub == "targetCount") {
        EXPECT_EQ(got["curGameTarget"]["targetNumber"], 21);
      } else {
        EXPECT_EQ(got["curGameTarget"]["targetCount"], 2);
      }
    }
    if (field != "maxScore") {
      EXPECT_EQ(got["maxScore"], 120);
    }
    EXPECT_EQ(got["isNewUser"], false);
    EXPECT_NE(Warnings().find(c.field), std::string::npos) << Warnings();
  }
}

TEST_F(StoredRecordTest, FieldsInRangeAreTakenAsStored) {
  Put(R"({"gameStartNumber": 15, "curTwentyCount": 4, "curScore": 5000, "maxScore": 999999,
          "curLevelTime": 12.5, "newLevelTime": 10.2, "curLeftRewardAdTimes": 0, "challengeLeftTime": 299.5,
          "userRoundCount": 1200,
          "curGameTarget": {"targetType": 3, "targetNumber": 25, "targetCount": 4, "targetTime": 120,
                            "upRowCount": 2, "timeScale": 1.7, "speedScale": 1.0, "diffculty": 2,
                            "index": 17, "dateKey": "20210315"}})");
  PlayerManager m;
  m.ReadData();
  const PlayerData& d = *m.GetPlayerData();
  EXPECT_EQ(Warnings(), "");
  EXPECT_EQ(d.gameStartNumber, 15);
  EXPECT_EQ(d.curTwentyCount, 4);
  EXPECT_EQ(d.curScore, 5000);
  EXPECT_EQ(d.maxScore, 999999);
  EXPECT_FLOAT_EQ(d.curLevelTime, 12.5f);
  EXPECT_FLOAT_EQ(d.newLevelTime, 10.2f);
  EXPECT_EQ(d.curLeftRewardAdTimes, 0);
  EXPECT_FLOAT_EQ(d.challengeLeftTime, 299.5f);
  EXPECT_EQ(d.userRoundCount, 1200);
  EXPECT_EQ(d.curGameTarget.targetType, GameTargetType::UpMoreRowsOneTime);
  EXPECT_EQ(d.curGameTarget.targetNumber, 25);
  EXPECT_EQ(d.curGameTarget.targetCount, 4);
  EXPECT_FLOAT_EQ(d.curGameTarget.targetTime, 120.0f);
  EXPECT_EQ(d.curGameTarget.upRowCount, 2);
  EXPECT_FLOAT_EQ(d.curGameTarget.timeScale, 1.7f);
  EXPECT_EQ(d.curGameTarget.diffculty, 2);
  EXPECT_EQ(d.curGameTarget.index, 17);
  EXPECT_EQ(d.curGameTarget.dateKey, "20210315");
}

// A board cell holds no number or one a block can carry, a link entry 0 or 1.
TEST_F(StoredRecordTest, BoardEntriesOutOfRangeAreCleared) {
  nlohmann::json blocks = nlohmann::json::array(), links = nlohmann::json::array();
  for (int i = 0; i < PlayerData::kBlockCount; ++i) blocks.push_back(i == 3 ? 99 : i == 4 ? -2 : i % 5);
  for (int i = 0; i < PlayerData::kConnectCount; ++i) links.push_back(i == 7 ? 5 : i == 8 ? 1 : 0);
  Put(nlohmann::json({{"blockData", blocks}, {"blockConnectData", links}}).dump());
  PlayerManager m;
  m.ReadData();
  const PlayerData& d = *m.GetPlayerData();
  EXPECT_EQ(d.blockData[2], 2);
  EXPECT_EQ(d.blockData[3], 0);
  EXPECT_EQ(d.blockData[4], 0);
  EXPECT_EQ(d.blockData[6], 1);
  EXPECT_EQ(d.blockConnectData[7], 0);
  EXPECT_EQ(d.blockConnectData[8], 1);
  EXPECT_NE(Warnings().find("blockData"), std::string::npos);
  EXPECT_NE(Warnings().find("blockConnectData"), std::string::npos);
}

}  // namespace
