// The real binary on a data folder whose save file is damaged or cannot be written: the game
// starts, keeps the old file, and tells the player once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "RunBinary.h"
#include "tests/common/Files.h"
#include "tests/common/ShownText.h"

namespace {

constexpr char kStoredTag[] = "stored";
using StoredFilesTest = ScenarioFolderTest<kStoredTag>;

const char kStartAndQuit[] = "wait 9\napp quit\n";
// Past the loading screen and the fade into the first screen, then what the screen shows.
const char kStartAndLook[] = "wait 9\ndump tree\ndump scene\napp quit\n";

using testkit::ReadFile;
using testkit::WriteFile;

// How many shown texts hold `part`.
int Shown(const BinaryRun& r, const std::string& part) {
  int n = 0;
  for (const auto& j : r.json) n += testkit::CountShown(j, part);
  return n;
}

int Lines(const std::string& text, const std::string& part) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
  return n;
}

TEST_F(StoredFilesTest, ADamagedSaveFileIsMovedAsideAndTheGameStartsAnew) {
  BinaryRun first = RunScript(kStartAndQuit, dir);
  ASSERT_EQ(first.status, 0);
  const std::string db = dir + "/save.db";
  const std::string good = ReadFile(db);
  ASSERT_GE(good.size(), 8192u);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"not a database", "these are not the bytes of a save file\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(db, c.bytes);
    BinaryRun r = RunScript(kStartAndLook, dir);
    ASSERT_EQ(r.status, 0) << ReadFile(dir + "/stderr.txt");
    const std::string aside = db + ".unreadable" + (n ? "." + std::to_string(n + 1) : "");
    EXPECT_TRUE(ReadFile(aside) == c.bytes) << "the damaged file was not kept as it was";
    const std::string log = ReadFile(dir + "/stderr.txt");
    EXPECT_EQ(Lines(log, "earlier progress could not be read"), 1) << log;
    EXPECT_EQ(Lines(log, aside), 1) << log;
    EXPECT_EQ(Shown(r, "Earlier progress could not be read"), 1);
    EXPECT_EQ(Shown(r, aside), 1);
    // The new file is the player's from now on: the next start reads it and says nothing.
    BinaryRun next = RunScript(kStartAndLook, dir);
    ASSERT_EQ(next.status, 0);
    EXPECT_EQ(Shown(next, "Earlier progress could not be read"), 0);
    EXPECT_EQ(Lines(ReadFile(dir + "/stderr.txt"), "earlier progress could not be read"), 0);
    ++n;
  }
  EXPECT_FALSE(std::filesystem::exists(db + ".unreadable.3"));
}

// Every save fails (a full disk, as far as the game can tell): the game plays on, tells the
// player once, logs the reason once and then the count, and tries again at every save point.
TEST_F(StoredFilesTest, SavesThatFailAreToldOnceAndCounted) {
  ASSERT_EQ(RunScript(kStartAndQuit, dir).status, 0);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/save.db").c_str(), &db), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(db,
                   "CREATE TRIGGER full BEFORE INSERT ON kv BEGIN SELECT RAISE(FAIL, 'database or disk is "
                   "full'); END",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  sqlite3_close(db);
  std::string script = "wait 9\n";
  for (int i = 0; i < 5; ++i) script += "app pause\napp resume\nwait 0.5\n";
  script += "dump tree\napp quit\n";
  BinaryRun r = RunScript(script, dir);
  ASSERT_EQ(r.status, 0);
  const std::string log = ReadFile(dir + "/stderr.txt");
  EXPECT_EQ(Lines(log, "disk is full"), 1) << log;
  // Five pauses and the quit: six tries.
  EXPECT_EQ(Lines(log, "the last 6 saves"), 1) << log;
  EXPECT_EQ(Shown(r, "progress cannot be saved"), 1);
}

// Values nested far deeper than anything the game writes: the game starts on its defaults, keeps
// the values aside as they were, and `dump` prints the results as their stored text.
TEST_F(StoredFilesTest, DeeplyNestedStoredValuesNeitherCrashTheStartNorTheDumps) {
  ASSERT_EQ(RunScript(kStartAndQuit, dir).status, 0);
  const std::string deep = std::string(60000, '[') + std::string(60000, ']');
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir + "/save.db").c_str(), &db), SQLITE_OK);
  for (const char* key : {"player_data_save", "dc.save"}) {
    const std::string sql =
        std::string("INSERT OR REPLACE INTO kv(key, value) VALUES('") + key + "', '" + deep + "')";
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  }
  sqlite3_close(db);
  BinaryRun r = RunScript("wait 9\ndump player\ndump challenges\napp quit\n", dir);
  ASSERT_EQ(r.status, 0) << ReadFile(dir + "/stderr.txt");
  const nlohmann::json* player = r.With("maxScore");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ((*player)["isNewUser"], true);
  bool dumpedAsText = false;
  for (const auto& j : r.json) dumpedAsText |= j.is_string() && j.get<std::string>() == deep;
  EXPECT_TRUE(dumpedAsText);
  ASSERT_EQ(sqlite3_open((dir + "/save.db").c_str(), &db), SQLITE_OK);
  int kept = 0;
  sqlite3_exec(
      db, "SELECT value FROM kv WHERE key IN ('player_data_save.unreadable', 'dc.save.unreadable')",
      [](void* n, int, char** v, char**) {
        *static_cast<int*>(n) += v[0] && std::string(v[0]).size() == 120000;
        return 0;
      },
      &kept, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(kept, 2);
}

}  // namespace
