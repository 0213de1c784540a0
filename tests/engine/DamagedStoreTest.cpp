// A save file that cannot be read as a store is moved aside, never deleted, and a new store
// begins; saves that fail are reported once, then counted.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "tests/common/Files.h"
#include "tests/common/LogText.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::SaveStore;
using testkit::Logged;
using testkit::ReadFile;
using testkit::WriteFile;

namespace {

class DamagedStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testkit::MakeTempFolder("quorbit-damaged");
    ASSERT_FALSE(dir.empty());
    path = (dir / "save.db").string();
    Log::SetStderr(false);
    Log::ClearCapture();
  }
  void TearDown() override {
    chmod(dir.c_str(), 0755);
    std::error_code ec;
    fs::remove_all(dir, ec);
    Log::SetStderr(true);
  }

  // A real store of several pages, as a player's file after some play.
  std::string WrittenStore() {
    {
      std::string err;
      auto store = SaveStore::Open(path, &err);
      EXPECT_TRUE(store) << err;
      for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(store->Save("key" + std::to_string(i), std::string(900, 'a' + i % 26)));
    }
    std::string bytes = ReadFile(path);
    fs::remove(path);
    return bytes;
  }

  fs::path dir;
  std::string path;
};

TEST_F(DamagedStoreTest, DamagedFilesAreMovedAsideAndANewStoreBegins) {
  const std::string good = WrittenStore();
  ASSERT_GT(good.size(), 8192u);
  std::string scrambled = good;
  for (size_t i = 4096; i < scrambled.size(); i += 7) scrambled[i] = static_cast<char>(scrambled[i] ^ 0x5A);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"truncated", good.substr(0, good.size() / 2)},
      {"pages scrambled", scrambled},
      {"not a database", "player progress written by hand\n"},
      {"a header and nothing else", std::string("SQLite format 3\0", 16) + std::string(8192, '\xA5')},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(path, c.bytes);
    Log::ClearCapture();
    std::string error, aside;
    auto store = SaveStore::OpenSettingAside(path, &error, &aside);
    ASSERT_TRUE(store) << error;
    const std::string expected = path + ".unreadable" + (n ? "." + std::to_string(n + 1) : "");
    EXPECT_EQ(aside, expected);
    EXPECT_TRUE(ReadFile(expected) == c.bytes) << "the old file was not kept as it was";
    // The new store works from its first save, and across a reopen.
    EXPECT_FALSE(store->Exists("key1"));
    EXPECT_TRUE(store->Save("player_data_save", "{}"));
    store.reset();
    std::string again;
    auto reopened = SaveStore::OpenSettingAside(path, &error, &again);
    ASSERT_TRUE(reopened) << error;
    EXPECT_EQ(again, "");
    EXPECT_EQ(reopened->Load("player_data_save").value_or(""), "{}");
    reopened.reset();
    const auto warnings = Logged(LogLevel::Warning);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(expected), std::string::npos) << warnings[0];
    fs::remove(path);
    ++n;
  }
}

// The journal of a damaged file belongs to it: left behind, it would be played into the new
// store. (SQLite may already have discarded a journal it cannot use while opening the file.)
TEST_F(DamagedStoreTest, TheJournalGoesAsideWithItsFile) {
  const std::string good = WrittenStore();
  WriteFile(path, good.substr(0, good.size() / 2));
  WriteFile(path + "-journal", "a journal of the damaged file");
  std::string error, aside;
  auto store = SaveStore::OpenSettingAside(path, &error, &aside);
  ASSERT_TRUE(store) << error;
  if (fs::exists(aside + "-journal")) {
    EXPECT_EQ(ReadFile(aside + "-journal"), "a journal of the damaged file");
  }
  EXPECT_TRUE(store->Save("k", "v"));
  store.reset();
  EXPECT_FALSE(fs::exists(path + "-journal"));
  auto reopened = SaveStore::Open(path, &error);
  ASSERT_TRUE(reopened) << error;
  EXPECT_EQ(reopened->Load("k").value_or(""), "v");
}

// Damage that shows only when a page is read is found while opening, not at the first load.
TEST_F(DamagedStoreTest, PlainOpenReportsDamageAtOnce) {
  const std::string good = WrittenStore();
  WriteFile(path, good.substr(0, good.size() / 2));
  std::string error;
  EXPECT_FALSE(SaveStore::Open(path, &error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_TRUE(ReadFile(path) == good.substr(0, good.size() / 2));
}

TEST_F(DamagedStoreTest, AStoreInUseElsewhereIsNotMovedAside) {
  {
    std::string err;
    auto store = SaveStore::Open(path, &err);
    ASSERT_TRUE(store) << err;
    ASSERT_TRUE(store->Save("k", "v"));
  }
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::string error, aside;
  auto store = SaveStore::OpenSettingAside(path, &error, &aside);
  EXPECT_FALSE(store);
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(fs::exists(path + ".unreadable"));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  store = SaveStore::OpenSettingAside(path, &error, &aside);
  ASSERT_TRUE(store) << error;
  EXPECT_EQ(store->Load("k").value_or(""), "v");
}

TEST_F(DamagedStoreTest, ADamagedFileInAReadOnlyFolderIsAClearError) {
  if (geteuid() == 0) GTEST_SKIP() << "root renames in read-only folders";
  WriteFile(path, "not a database");
  ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
  std::string error, aside;
  EXPECT_FALSE(SaveStore::OpenSettingAside(path, &error, &aside));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(ReadFile(path), "not a database");
}

// Every save that fails is tried; the first failure is logged with its reason and told to the
// listener, the rest are counted, and the count is logged once saving works again.
TEST_F(DamagedStoreTest, FailingSavesAreReportedOnceThenCounted) {
  std::string err;
  auto store = SaveStore::Open(path, &err);
  ASSERT_TRUE(store) << err;
  ASSERT_TRUE(store->Save("k", "old"));
  int told = 0;
  std::string toldWhat;
  store->SetFailureListener([&](const std::string& why) {
    ++told;
    toldWhat = why;
  });
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(other,
                   "CREATE TRIGGER full BEFORE INSERT ON kv BEGIN SELECT RAISE(FAIL, 'no space left'); END",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  Log::ClearCapture();
  for (int i = 0; i < 200; ++i) EXPECT_FALSE(store->Save("k", "new " + std::to_string(i)));
  EXPECT_EQ(store->Load("k").value_or(""), "old");
  EXPECT_EQ(told, 1);
  EXPECT_NE(toldWhat.find("no space left"), std::string::npos) << toldWhat;
  auto errors = Logged(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("no space left"), std::string::npos) << errors[0];
  EXPECT_EQ(store->FailedSaves(), 200);

  ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER full", nullptr, nullptr, nullptr), SQLITE_OK);
  Log::ClearCapture();
  EXPECT_TRUE(store->Save("k", "saved at last"));
  bool counted = false;
  for (auto& e : Log::Captured()) counted |= e.text.find("200") != std::string::npos;
  EXPECT_TRUE(counted);
  EXPECT_EQ(store->FailedSaves(), 0);
  // A later failure is a new one: told and logged again.
  ASSERT_EQ(
      sqlite3_exec(other,
                   "CREATE TRIGGER full BEFORE INSERT ON kv BEGIN SELECT RAISE(FAIL, 'no space left'); END",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  EXPECT_FALSE(store->Save("k", "again"));
  EXPECT_EQ(told, 2);
  sqlite3_close(other);
}

}  // namespace
