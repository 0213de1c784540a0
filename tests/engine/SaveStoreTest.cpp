/*
 * Exercises a key-value store kept in one SQLite file, comparing what its methods return with what
 * raw SQLite connections, the file system and the captured log show. Each test works on a path
 * inside its own temporary folder, and the log capture is emptied first so that a test can count
 * the messages it caused. A restart is imitated by letting one store go out of scope before
 * another opens the same path. The later tests add a second connection that holds a lock, a flush
 * callback that reads the file back, and a forked child that is killed while it saves.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "tests/common/Files.h"
#include "tests/common/LogText.h"

namespace fs = std::filesystem;
using engine::Log;
using engine::LogLevel;
using engine::SaveStore;
using nlohmann::json;
using testkit::Logged;
using testkit::ReadFile;
using testkit::WriteFile;

namespace {

class SaveStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testkit::MakeTempFolder("quorbit-store");
    // A fatal failure here makes googletest skip the test body, so no test goes on with a path
    // built from an empty folder name.
    ASSERT_FALSE(dir.empty());
    path = (dir / "save.db").string();
    Log::SetStderr(false);
    Log::ClearCapture();
  }
  void TearDown() override {
    // The error_code overload reports a failed removal through ec instead of throwing out of
    // TearDown.
    std::error_code ec;
    fs::remove_all(dir, ec);
    Log::SetStderr(true);
  }

  // Opens whatever `path` holds at the time of the call, so a test may change it first. The check
  // inside does not stop the test and a null store can come back, which is why callers assert the
  // result before using it.
  std::unique_ptr<SaveStore> OpenStore() {
    std::string error;
    auto store = SaveStore::Open(path, &error);
    EXPECT_TRUE(store) << error;
    return store;
  }

  fs::path dir;
  std::string path;
};

TEST_F(SaveStoreTest, SavesLoadsOverwritesAndRemoves) {
  auto store = OpenStore();
  ASSERT_TRUE(store);
  EXPECT_FALSE(store->Exists("player_data_save"));
  EXPECT_EQ(store->Load("player_data_save"), std::nullopt);

  ASSERT_TRUE(store->Save("player_data_save", R"({"coins":1})"));
  // The second key is there to show that overwriting and removing the first one leaves its
  // neighbour alone.
  ASSERT_TRUE(store->Save("dc.save", R"({})"));
  EXPECT_TRUE(store->Exists("player_data_save"));
  EXPECT_EQ(store->Load("player_data_save"), R"({"coins":1})");

  ASSERT_TRUE(store->Save("player_data_save", R"({"coins":2})"));
  EXPECT_EQ(store->Load("player_data_save"), R"({"coins":2})");
  EXPECT_EQ(store->Load("dc.save"), "{}");

  EXPECT_TRUE(store->Remove("player_data_save"));
  EXPECT_FALSE(store->Exists("player_data_save"));
  EXPECT_TRUE(store->Exists("dc.save"));
  // Removing a key that does not exist counts as success and logs no error.
  EXPECT_TRUE(store->Remove("never-there"));
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

TEST_F(SaveStoreTest, ValuesSurviveReopenInTheDocumentedTable) {
  {
    // The inner scope closes this store before the next one opens, so the second block can only
    // see what reached the file.
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->SaveJson("player_data_save", json{{"coins", 5}, {"name", "ann"}}));
  }
  {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    json out;
    ASSERT_EQ(store->LoadJson("player_data_save", out), SaveStore::Read::Ok);
    EXPECT_EQ(out, (json{{"coins", 5}, {"name", "ann"}}));
  }
  // Other tools read the file directly: one kv table, the value as text.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // typeof() gives SQLite's storage class for the value, so a value bound as a blob would show up
  // here even if its bytes were right.
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT key, typeof(value), value FROM kv", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "player_data_save");
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)), "text");
  // Compared after parsing, so spacing and member order in the stored text do not matter.
  EXPECT_EQ(json::parse(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))),
            (json{{"coins", 5}, {"name", "ann"}}));
  EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
  // The statement has to be finalized first: sqlite3_close refuses to close a connection that
  // still has one open.
  sqlite3_finalize(st);
  sqlite3_close(db);
  // Between saves the store is the one file: no journal left behind.
  EXPECT_FALSE(fs::exists(path + "-journal"));
  EXPECT_FALSE(fs::exists(path + "-wal"));
}

TEST_F(SaveStoreTest, MissingKeyLeavesDefaults) {
  auto store = OpenStore();
  ASSERT_TRUE(store);
  // Filled in beforehand, because a missing key must leave the caller's object as it was rather
  // than reset it.
  json out = {{"coins", 7}};
  EXPECT_EQ(store->LoadJson("dc.save", out), SaveStore::Read::Missing);
  EXPECT_EQ(out, (json{{"coins", 7}}));
}

TEST_F(SaveStoreTest, KeysAndValuesAreStoredVerbatim) {
  // Strings with zero bytes inside are given an explicit length, since a bare literal would end at
  // the first one: "nul\0key" is 7 bytes, not 3.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"it's", "'; DROP TABLE kv; --"},
      {"\"quoted\"", "value with \"double\" and 'single' quotes"},
      {"'); DELETE FROM kv; --", "x"},
      {"%", "percent key must not match like a pattern"},
      {"_", "underscore"},
      {"key with spaces", "  leading and trailing  "},
      {"", "empty key"},
      {"empty value", ""},
      {"unicode \xE6\x9D\x83\xE5\x80\xBC", "\xF0\x9F\x91\x91 crown"},
      {std::string("nul\0key", 7), std::string("a\0b\0c", 5)},
      {"newline\nkey", "line1\r\nline2\ttab"},
      {"?1", "?2 :name @x $y"},
  };
  {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    ASSERT_TRUE(store->Save("a", "plain"));
    for (auto& [k, v] : cases) ASSERT_TRUE(store->Save(k, v)) << k;
  }
  auto store = OpenStore();
  ASSERT_TRUE(store);
  // Reading starts only after every pair was written and the store reopened, so a key that ran as
  // SQL or landed on another row would be noticed here.
  for (auto& [k, v] : cases) {
    SCOPED_TRACE(k);
    EXPECT_TRUE(store->Exists(k));
    EXPECT_EQ(store->Load(k), v);
  }
  EXPECT_EQ(store->Load("a"), "plain");
  // Near misses of the odd keys are other keys.
  EXPECT_FALSE(store->Exists("it"));
  // If stored keys were treated as patterns, "_" would match "b". If they were cut at a zero byte,
  // the 7-byte key would answer to "nul".
  EXPECT_FALSE(store->Exists("b"));
  EXPECT_FALSE(store->Exists("nul"));
  EXPECT_FALSE(store->Exists("%%"));
  // As a pattern this would delete every row; the two keys checked next must survive it.
  ASSERT_TRUE(store->Remove("%"));
  EXPECT_TRUE(store->Exists("a"));
  EXPECT_TRUE(store->Exists("_"));
}

TEST_F(SaveStoreTest, UnreadableValueIsKeptUnderBackupKeysAndDefaultsStand) {
  auto store = OpenStore();
  ASSERT_TRUE(store);
  const std::string first = R"({"coins": 12, "level")";
  const std::string second = "not json at all";
  ASSERT_TRUE(store->Save("player_data_save", first));

  // Plays the part of the caller's defaults. The unreadable loads below must not touch it, and it
  // is finally saved over the broken value.
  json out = {{"coins", 0}};
  EXPECT_EQ(store->LoadJson("player_data_save", out), SaveStore::Read::Unreadable);
  EXPECT_EQ(out, (json{{"coins", 0}}));
  EXPECT_EQ(store->Load("player_data_save.unreadable"), first);
  EXPECT_EQ(store->Load("player_data_save"), first);  // not overwritten either
  // One load gives exactly one warning, which names both the key and the backup that holds its
  // bytes.
  auto warnings = Logged(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"player_data_save\""), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("\"player_data_save.unreadable\""), std::string::npos) << warnings[0];

  // Loading the same bytes again (the next start) reuses the backup instead of piling copies.
  Log::ClearCapture();
  EXPECT_EQ(store->LoadJson("player_data_save", out), SaveStore::Read::Unreadable);
  // The first backup has no number and the second would end in ".2", so its absence shows that the
  // existing copy was recognised.
  EXPECT_FALSE(store->Exists("player_data_save.unreadable.2"));
  warnings = Logged(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"player_data_save.unreadable\""), std::string::npos) << warnings[0];

  // A different unreadable value does not replace the first backup.
  ASSERT_TRUE(store->Save("player_data_save", second));
  Log::ClearCapture();
  EXPECT_EQ(store->LoadJson("player_data_save", out), SaveStore::Read::Unreadable);
  EXPECT_EQ(store->Load("player_data_save.unreadable"), first);
  EXPECT_EQ(store->Load("player_data_save.unreadable.2"), second);
  warnings = Logged(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("\"player_data_save.unreadable.2\""), std::string::npos) << warnings[0];

  // A third distinct value takes the next number, so both earlier backups keep their contents.
  ASSERT_TRUE(store->Save("player_data_save", "[3"));
  EXPECT_EQ(store->LoadJson("player_data_save", out), SaveStore::Read::Unreadable);
  EXPECT_EQ(store->Load("player_data_save.unreadable.3"), "[3");

  // Once the game writes its defaults, the key reads again and the backups stay.
  ASSERT_TRUE(store->SaveJson("player_data_save", out));
  json again;
  EXPECT_EQ(store->LoadJson("player_data_save", again), SaveStore::Read::Ok);
  EXPECT_EQ(again, out);
  EXPECT_EQ(store->Load("player_data_save.unreadable"), first);
  EXPECT_EQ(store->Load("player_data_save.unreadable.2"), second);
}

TEST_F(SaveStoreTest, EveryKindOfBrokenJsonIsUnreadable) {
  // The entry with a zero byte needs its explicit length of 7, or the text would end right after
  // the colon and the byte would go untested.
  const std::vector<std::string> broken = {
      "",
      "   ",
      "{",
      R"({"a":1}})",
      R"({"a":1} trailing)",
      "[1,2,]",
      "{'single': 1}",
      "\"\xff\xfe\"",  // not UTF-8
      "1e400",         // out of range for a double
      std::string("{\"a\":\0}", 7),
      "nul",
      "NaN",
  };
  auto store = OpenStore();
  ASSERT_TRUE(store);
  for (size_t i = 0; i < broken.size(); ++i) {
    SCOPED_TRACE(i);
    // With a key per case, each backup gets the plain ".unreadable" name and no case depends on
    // the one before.
    std::string key = "k" + std::to_string(i);
    ASSERT_TRUE(store->Save(key, broken[i]));
    json out = "default";
    EXPECT_EQ(store->LoadJson(key, out), SaveStore::Read::Unreadable);
    EXPECT_EQ(out, "default");
    EXPECT_EQ(store->Load(key + ".unreadable"), broken[i]);
  }
  // And the readable edge cases are not mistaken for broken ones.
  for (std::string good : {"null", "0", "\"\"", " [ ] ", "{\"a\":[1,{\"b\":null}]}"}) {
    SCOPED_TRACE(good);
    ASSERT_TRUE(store->Save("good", good));
    // A fresh json is already null, so for the text "null" it is the Ok result, not the
    // comparison, that shows the load worked.
    json out;
    EXPECT_EQ(store->LoadJson("good", out), SaveStore::Read::Ok);
    EXPECT_EQ(out, json::parse(good));
  }
  EXPECT_FALSE(store->Exists("good.unreadable"));
}

TEST_F(SaveStoreTest, SaveJsonRefusesTextThatIsNotUtf8) {
  auto store = OpenStore();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->SaveJson("k", json{{"name", "ok"}}));
  // The byte 0xFF cannot occur in UTF-8, and the JSON library's default serializer throws on it.
  // The caller should get false, an error in the log and the earlier value still in place.
  EXPECT_FALSE(store->SaveJson("k", json{{"name", "\xff"}}));
  EXPECT_EQ(store->Load("k"), R"({"name":"ok"})");
  EXPECT_FALSE(Logged(LogLevel::Error).empty());
}

TEST_F(SaveStoreTest, FileThatIsNotADatabaseIsReportedAndLeftIntact) {
  std::string garbage;
  // 131 is odd, so the sequence 7, 138, 13, ... goes through all 256 byte values before it
  // repeats, zero bytes included.
  for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<char>((i * 131 + 7) % 256));
  // These are the 16 bytes every SQLite 3 file starts with, final zero included. With filler
  // behind them, the file gets past a check of the signature alone and has to be rejected by its
  // later contents.
  std::string fakeHeader("SQLite format 3\0", 16);
  fakeHeader += std::string(8192, '\xA5');
  const std::vector<std::string> contents = {
      "player progress written by hand\n",
      "x",
      garbage,
      std::string("SQLite format 2\0", 16) + std::string(4096, '\0'),
      fakeHeader,
  };
  for (size_t i = 0; i < contents.size(); ++i) {
    SCOPED_TRACE(i);
    WriteFile(path, contents[i]);
    std::string error;
    auto store = SaveStore::Open(path, &error);
    EXPECT_FALSE(store);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // Compared inside EXPECT_TRUE so that a failure prints the short message and not kilobytes of
    // binary data.
    EXPECT_TRUE(ReadFile(path) == contents[i]) << "the file was changed";
    EXPECT_FALSE(fs::exists(path + "-journal"));
  }
}

TEST_F(SaveStoreTest, OpenCreatesMissingFoldersAndReportsImpossiblePaths) {
  // Set before OpenStore is called, which reads the member; none of the three folders exists yet.
  path = (dir / "a" / "b" / "c" / "save.db").string();
  {
    auto store = OpenStore();
    ASSERT_TRUE(store);
    EXPECT_TRUE(store->Save("k", "1"));
    EXPECT_EQ(store->Path(), path);
  }
  EXPECT_TRUE(fs::is_regular_file(path));

  // The folder's place is taken by a file.
  WriteFile(dir / "blocker", "keep me");
  std::string error;
  EXPECT_FALSE(SaveStore::Open((dir / "blocker" / "save.db").string(), &error));
  EXPECT_NE(error.find("blocker"), std::string::npos) << error;
  EXPECT_EQ(ReadFile(dir / "blocker"), "keep me");

  // The file's place is taken by a folder.
  fs::create_directories(dir / "folder.db");
  // Cleared so that the message of the previous failure cannot satisfy the next check.
  error.clear();
  EXPECT_FALSE(SaveStore::Open((dir / "folder.db").string(), &error));
  EXPECT_NE(error.find("folder.db"), std::string::npos) << error;

  error.clear();
  EXPECT_FALSE(SaveStore::Open("", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(SaveStoreTest, ReadOnlyFileIsReported) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes to read-only files";
  {
    // Creates a valid database and closes it, so that the file's permissions are the only reason
    // left for the next open to fail.
    auto store = OpenStore();
    ASSERT_TRUE(store);
  }
  // SQLite falls back to a read-only connection when a file is write-protected, so the trouble
  // could stay hidden until the first save. The test wants it reported at Open.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  std::string error;
  EXPECT_FALSE(SaveStore::Open(path, &error));
  EXPECT_NE(error.find("read-only"), std::string::npos) << error;
}

TEST_F(SaveStoreTest, EmptyFileBecomesAStore) {
  // SQLite takes a file of zero bytes as an empty database, unlike the one-byte file that is
  // refused above.
  WriteFile(path, "");
  auto store = OpenStore();
  ASSERT_TRUE(store);
  EXPECT_TRUE(store->Save("k", "1"));
}

TEST_F(SaveStoreTest, MemoryStoreWorksWithoutAFile) {
  std::string error;
  auto store = SaveStore::Open(":memory:", &error);
  ASSERT_TRUE(store) << error;
  EXPECT_TRUE(store->Save("k", "[1]"));
  json out;
  EXPECT_EQ(store->LoadJson("k", out), SaveStore::Read::Ok);
  EXPECT_FALSE(fs::exists(":memory:"));
}

// Another connection holding the write lock, as another instance of the game would.
class LockHolder {
 public:
  // BEGIN EXCLUSIVE takes the lock at once instead of at the first write. The kv table must
  // already exist, so a store has to have been opened on this path before. The inserted row
  // becomes visible or vanishes depending on how the transaction ends.
  explicit LockHolder(const std::string& path) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &mDb), SQLITE_OK);
    EXPECT_EQ(
        sqlite3_exec(mDb, "BEGIN EXCLUSIVE; INSERT INTO kv VALUES('other', 'x');", nullptr, nullptr, nullptr),
        SQLITE_OK)
        << sqlite3_errmsg(mDb);
  }
  // `how` is the SQL that ends the transaction, COMMIT or ROLLBACK.
  void Release(const char* how) { EXPECT_EQ(sqlite3_exec(mDb, how, nullptr, nullptr, nullptr), SQLITE_OK); }
  // Closing the connection rolls back a transaction that is still open, so a test that leaves
  // early does not keep the lock.
  ~LockHolder() { sqlite3_close(mDb); }

 private:
  sqlite3* mDb = nullptr;
};

TEST_F(SaveStoreTest, SaveWaitsForAShortLock) {
  auto store = OpenStore();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->Save("k", "old"));
  LockHolder holder(path);
  // Starts the 150 ms when the main thread is about to save. Counted from the thread's creation,
  // they could be over before the save began.
  std::atomic<bool> saving{false};
  std::thread release([&] {
    while (!saving) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    holder.Release("COMMIT");
  });
  saving = true;
  // Kept in a variable and checked after the join, because destroying a thread that was not joined
  // ends the process.
  bool saved = store->Save("k", "new");
  release.join();
  EXPECT_TRUE(saved);
  EXPECT_EQ(store->Load("k"), "new");
  // The lock holder's own row, which shows that the lock ended with a commit and that the save
  // went in beside it.
  EXPECT_EQ(store->Load("other"), "x");
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

TEST_F(SaveStoreTest, SaveGivesUpOnALockThatStaysAndKeepsTheOldValue) {
  auto store = OpenStore();
  ASSERT_TRUE(store);
  ASSERT_TRUE(store->Save("k", "old"));
  {
    LockHolder holder(path);
    // Nothing can release the lock during this call, as the holder is only told to on the next
    // line. The save has to reach its own time limit.
    EXPECT_FALSE(store->Save("k", "new"));
    holder.Release("ROLLBACK");
  }
  EXPECT_EQ(store->Load("k"), "old");
  auto errors = Logged(LogLevel::Error);
  ASSERT_FALSE(errors.empty());
  EXPECT_NE(errors[0].find("\"k\""), std::string::npos) << errors[0];
  // The store is usable again once the lock is gone.
  EXPECT_TRUE(store->Save("k", "new"));
  EXPECT_EQ(store->Load("k"), "new");
}

// The host's flush runs after every committed change, when the file already holds it, and a
// failed flush turns the save into a reported failure; a save that failed does not flush.
TEST_F(SaveStoreTest, FlusherRunsAfterEachCommitAndDecidesTheResult) {
  auto store = OpenStore();
  ASSERT_TRUE(store);
  std::vector<std::string> seen;  // what another connection reads from the file at flush time
  bool flushOk = true;
  store->SetFlusher([&](const std::string& file) {
    EXPECT_EQ(file, path);
    std::string err;
    // A second connection sees only committed data, so finding the new value here proves that the
    // commit came before the flush.
    auto reader = SaveStore::Open(file, &err);
    auto v = reader ? reader->Load("k") : std::nullopt;
    seen.push_back(v ? *v : "<missing>");
    return flushOk;
  });

  EXPECT_TRUE(store->Save("k", "one"));
  EXPECT_TRUE(store->SaveJson("k", json{{"n", 2}}));
  EXPECT_TRUE(store->Remove("k"));
  EXPECT_EQ(seen, (std::vector<std::string>{"one", R"({"n":2})", "<missing>"}));
  EXPECT_TRUE(Logged(LogLevel::Error).empty());

  flushOk = false;
  // The result is false although the value was written, and the log message must say so rather
  // than claim that the write failed.
  EXPECT_FALSE(store->Save("k", "three"));
  auto errors = Logged(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("\"k\" was written but could not be flushed"), std::string::npos) << errors[0];
  EXPECT_FALSE(store->Remove("k"));

  // A save that never committed asks for no flush.
  seen.clear();
  {
    LockHolder holder(path);
    EXPECT_FALSE(store->Save("k", "four"));
    holder.Release("ROLLBACK");
  }
  // The flusher is still set to fail, so the false result alone would not tell a failed flush from
  // a save that never committed; the empty list does.
  EXPECT_TRUE(seen.empty());
}

// A killed writer: the child saves a growing counter with a large value and reports every
// save that returned; the parent kills it at random moments and checks what the file holds.
std::string Pad(uint64_t counter) {
  // Repeats the counter until the text has at least 256 KiB: for 12 the unit is "12|", and 87382
  // copies give 262146 bytes. Since the whole text depends on the counter, a mix of two saves
  // cannot pass for either.
  std::string unit = std::to_string(counter) + "|";
  std::string pad;
  while (pad.size() < 256 * 1024) pad += unit;
  return pad;
}

TEST_F(SaveStoreTest, KilledWriterLeavesTheLastOrTheNextCompleteValue) {
  const char* kKey = "player_data_save";
  std::mt19937 rng(20240611);
  uint64_t stored = 0;  // the counter the file held after the last round
  // Rounds in which the kill left a journal, the sign of a transaction cut short. At least 10
  // rounds run, then more until three of these are found, up to 80.
  int hotJournalKills = 0;
  int rounds = 0;
  // Enough rounds that several kills land inside a transaction (a journal on disk).
  while ((rounds < 10 || hotJournalKills < 3) && rounds < 80) {
    ++rounds;
    SCOPED_TRACE("round " + std::to_string(rounds));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Counters go on from the value found last round, so a file that fell back to an older save
    // would be noticed.
    const uint64_t start = stored + 1;
    // No store is open at this point, because the previous round's went out of scope with the loop
    // body. SQLite connections must not be carried across a fork.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      alarm(60);  // never outlive a parent that failed to kill us
      Log::SetStderr(true);
      std::string error;
      auto store = SaveStore::Open(path, &error);
      // The child leaves only through _exit or the kill, so it never runs the fixture's TearDown,
      // which would delete the folder under the parent. Each exit code marks the step that failed.
      if (!store) _exit(10);
      for (uint64_t c = start;; ++c) {
        if (!store->SaveJson(kKey, json{{"counter", c}, {"pad", Pad(c)}})) _exit(11);
        // Reported only after the save returned, so every number in the pipe is a promise that the
        // file must keep.
        if (write(fds[1], &c, sizeof c) != static_cast<ssize_t>(sizeof c)) _exit(12);
      }
    }
    // While the parent held a write end, the read loop below would never see the end of the pipe
    // and would hang.
    close(fds[1]);
    pollfd pfd{fds[0], POLLIN, 0};
    // Waits for the first report, so each round has at least one completed save before the random
    // delay of up to 40 ms begins.
    ASSERT_GT(poll(&pfd, 1, 30000), 0) << "the writer never saved";
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(rng)));
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "writer ended by itself with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    // Reports stay in the pipe after the writer's death; the last one read is the newest
    // acknowledged save.
    uint64_t acked = 0, c = 0;
    while (read(fds[0], &c, sizeof c) == static_cast<ssize_t>(sizeof c)) acked = c;
    close(fds[0]);
    ASSERT_GE(acked, start);
    // Has to come before the store is opened, since SQLite then rolls the interrupted transaction
    // back and removes the journal.
    if (fs::exists(path + "-journal")) ++hotJournalKills;

    auto store = OpenStore();
    ASSERT_TRUE(store);
    json value;
    ASSERT_EQ(store->LoadJson(kKey, value), SaveStore::Read::Ok);
    uint64_t got = value.at("counter").get<uint64_t>();
    EXPECT_EQ(value.at("pad").get<std::string>(), Pad(got)) << "torn value";
    // The acknowledged save is there; at most the one in flight got further.
    EXPECT_GE(got, acked);
    // If 41 was reported last, the child may have committed 42 and died before reporting it. It
    // cannot have reached 43, which starts only after that report.
    EXPECT_LE(got, acked + 1);
    EXPECT_GE(got, stored);
    EXPECT_FALSE(store->Exists(std::string(kKey) + ".unreadable"));
    stored = got;
    if (HasFailure()) break;
  }
  EXPECT_GE(hotJournalKills, 3) << "kills never hit a save in progress in " << rounds << " rounds";
  EXPECT_TRUE(Logged(LogLevel::Error).empty());
}

}  // namespace
