// The game killed at random moments: each time the store must open on the next start and the
// round must resume exactly as the last snapshot that reached storage. QUORBIT_KILL_ROUNDS sets
// how many kills a run makes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "tests/app/GamePlay.h"
#include "tests/app/RunBinary.h"
#include "tests/common/Env.h"

namespace {

using nlohmann::json;

int KillRounds() {
  return testkit::EnvCount("QUORBIT_KILL_ROUNDS", 8);
}

// Starts the binary on a script with its stdout on a pipe, reads it line by line and kills it
// with SIGKILL right after the line "tick <killAfter>" (plus a random few hundred microseconds).
// Returns whether the kill happened before the script ended.
bool PlayAndKill(const std::string& script, const std::string& dir, const std::string& args, int killAfter,
                 int extraMicros) {
  const std::string file = dir + "/play.txt";
  std::ofstream(file) << script;
  int out[2];
  if (pipe(out) != 0) return false;
  std::vector<std::string> argv = {QUORBIT_BINARY, "--headless", "--script", file, "--data-dir", dir};
  std::istringstream extra(args);
  for (std::string a; extra >> a;) argv.push_back(a);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    int err = open((dir + "/play-stderr.txt").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (err >= 0) dup2(err, 2);
    close(out[0]);
    close(out[1]);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    execv(cargv[0], cargv.data());
    _exit(127);
  }
  close(out[1]);
  const std::string want = "tick " + std::to_string(killAfter);
  std::string acc;
  bool killed = false;
  char buf[4096];
  while (!killed) {
    ssize_t n = read(out[0], buf, sizeof buf);
    if (n <= 0) break;
    acc.append(buf, static_cast<size_t>(n));
    for (size_t nl; !killed && (nl = acc.find('\n')) != std::string::npos; acc.erase(0, nl + 1)) {
      if (acc.compare(0, nl, want) == 0) {
        std::this_thread::sleep_for(std::chrono::microseconds(extraMicros));
        kill(pid, SIGKILL);
        killed = true;
      }
    }
  }
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return killed && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct Stored {
  bool opened = false;
  std::string openError;
  std::string integrity;
  std::vector<std::string> keys;
  json player;      // null when absent
  json challenges;  // "dc.save"; null when absent
};

// Reads the store the way a fresh process would: opening it rolls back a half-done commit.
Stored ReadStore(const std::string& path) {
  Stored s;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    s.openError = db ? sqlite3_errmsg(db) : "out of memory";
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), ec))
      s.openError += " | " + e.path().filename().string() + " " +
                     std::to_string(e.is_regular_file() ? e.file_size() : 0);
    sqlite3_close(db);
    return s;
  }
  s.opened = true;
  auto each = [&](const char* sql, auto&& row) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) row(st);
    sqlite3_finalize(st);
  };
  each("PRAGMA integrity_check",
       [&](sqlite3_stmt* st) { s.integrity += reinterpret_cast<const char*>(sqlite3_column_text(st, 0)); });
  each("SELECT key, value FROM kv", [&](sqlite3_stmt* st) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    s.keys.push_back(key);
    const char* v = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (key == "player_data_save") s.player = json::parse(v ? v : "", nullptr, false);
    if (key == "dc.save") s.challenges = json::parse(v ? v : "", nullptr, false);
  });
  sqlite3_close(db);
  return s;
}

// The link flags of a `dump board`, encoded as the record stores them.
std::vector<int> LinkFlags(const json& board) {
  std::vector<int> flags(96, 0);
  for (int i = 0; i < 48; ++i) {
    const json& c = board["cells"][static_cast<size_t>(i)];
    if (c.is_null()) continue;
    for (int j : c["links"]) {
      if (j == i + 1 && i % 6 != 5) flags[static_cast<size_t>(2 * i)] = 1;
      if (j == i + 6 && i < 42) flags[static_cast<size_t>(2 * i + 1)] = 1;
    }
  }
  return flags;
}

// The won challenges of a "dc.save" value (or of `dump challenges`), as "date/index".
std::set<std::string> Completed(const json& days) {
  std::set<std::string> out;
  if (!days.is_object()) return out;
  for (const auto& [key, day] : days.items())
    if (day.is_object() && day.contains("ChallengeSts"))
      for (const json& st : day["ChallengeSts"])
        if (st.value("IsCompleted", false)) out.insert(key + "/" + std::to_string(st.value("Index", -1)));
  return out;
}

// A challenge of the given day and place, won with one merge before the play goes on.
std::string ChallengeWon(int day, int index) {
  char key[16];
  std::snprintf(key, sizeof key, "202103%02d", day);
  const json target = {{"targetType", 0},   {"targetNumber", 20}, {"targetCount", 1},
                       {"targetTime", 300}, {"dateKey", key},     {"index", index}};
  return "player set isInChallenge true\nplayer set curGameTarget " + target.dump() +
         "\nframes 2\nboard clear\nboard put 0 19\nboard put 1 19\nboard put 3 5\nboard put 4 5\n"
         "drag -450 -740 -270 -740 4\nwait 1.5\n";
}

TEST(Kill, EveryKillLeavesAStoreThatResumesTheLastStoredSnapshot) {
  const std::string dir = testkit::MakeTempFolder("qb-kill");
  ASSERT_FALSE(dir.empty());
  std::mt19937 rng(20210315);
  bool inRound = false;
  int resumed = 0, killed = 0, hot = 0;  // hot: kills that left a commit half done
  // What a player would lose: the best score must never go down, a won challenge never go away.
  int best = 0;
  std::set<std::string> won;
  int challengeRounds = 0;
  for (int round = 1; round <= KillRounds() && !HasFailure(); ++round) {
    SCOPED_TRACE("kill " + std::to_string(round) + ", files in " + dir);
    // Play: a stored round in progress resumes behind the waiting panel first. The record is
    // stored at once and then every few moves (the app going to the background and back).
    gameplay::PlayOptions o;
    o.frames = 10 * 60 * 60;
    o.savePointEvery = 5;
    o.ticks = true;
    std::string script = "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\n";
    if (inRound) script += "frames 1\ntap btn_GameWaitingContinue\n";
    std::string wonNow;
    if (!inRound && round % 3 == 1) {
      const int day = 1 + round % 14, index = round % 3;
      script += ChallengeWon(day, index);
      char key[24];
      std::snprintf(key, sizeof key, "202103%02d/%d", day, index);
      wonNow = key;
      ++challengeRounds;
    }
    script += "app pause\napp resume\necho tick 0\n" + gameplay::RandomPlay(static_cast<uint32_t>(round), o);
    const int killAfter = std::uniform_int_distribution<int>(1, 600)(rng);
    const int extra = std::uniform_int_distribution<int>(0, 3000)(rng);
    ASSERT_TRUE(PlayAndKill(script, dir,
                            "--scene 2 --seed " + std::to_string(round) + " --now 2021-03-15T10:00:00",
                            killAfter, extra))
        << "the play did not reach tick " << killAfter;
    ++killed;

    // What reached storage.
    if (std::filesystem::exists(dir + "/save.db-journal")) ++hot;
    const Stored s = ReadStore(dir + "/save.db");
    ASSERT_TRUE(s.opened) << s.openError;
    EXPECT_EQ(s.integrity, "ok");
    ASSERT_TRUE(s.player.is_object()) << "the record is missing or unreadable";
    for (const std::string& k : s.keys) EXPECT_EQ(k.find(".unreadable"), std::string::npos) << k;
    inRound = s.player.value("isInGaming", false);
    const int storedBest = s.player.value("maxScore", 0);
    EXPECT_GE(storedBest, best) << "the best score went down";
    best = std::max(best, storedBest);
    const std::set<std::string> completed = Completed(s.challenges);
    for (const std::string& c : won)
      EXPECT_TRUE(completed.count(c)) << "the won challenge " << c << " is gone";
    if (!wonNow.empty()) {
      EXPECT_TRUE(completed.count(wonNow)) << "the challenge " << wonNow << " won before the kill";
    }
    won.insert(completed.begin(), completed.end());

    // A fresh start on the same folder, from the loading screen.
    BinaryRun r = RunScript("wait 8\ndump scene\ndump board\ndump player\ndump challenges\n", dir,
                            "--seed 99 --now 2021-03-16T09:00:00");
    ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines.back());
    ASSERT_EQ(r.json.size(), 4u);
    const json &scene = r.json[0], &board = r.json[1], &player = r.json[2];
    for (const std::string& c : won)
      EXPECT_TRUE(Completed(r.json[3]).count(c)) << "the next start lost the won challenge " << c;
    // Loading fills the record from the store: what it shows is what was stored.
    EXPECT_EQ(player["maxScore"], s.player["maxScore"]);
    EXPECT_EQ(player["blockData"], s.player["blockData"]);
    if (!inRound) {
      EXPECT_EQ(scene["state"], "StartSceneState") << "no round in progress opens the start screen";
      continue;
    }
    ++resumed;
    EXPECT_EQ(scene["scene"], 2);
    EXPECT_NE(std::find(scene["panels"].begin(), scene["panels"].end(), "pnl_GameWaiting"),
              scene["panels"].end())
        << scene.dump();
    ASSERT_TRUE(board.is_object());
    std::vector<int> numbers;
    for (const json& c : board["cells"]) numbers.push_back(c.is_null() ? 0 : c["n"].get<int>());
    EXPECT_EQ(json(numbers), s.player["blockData"]);
    EXPECT_EQ(json(LinkFlags(board)), s.player["blockConnectData"]);
    EXPECT_EQ(board["score"], s.player["curScore"]);
    EXPECT_NEAR(board["curLevelTimer"].get<double>(), s.player["curLevelTime"].get<double>(), 1e-4);
    EXPECT_NEAR(board["newLevelTimer"].get<double>(), s.player["newLevelTime"].get<double>(), 1e-4);
    EXPECT_TRUE(gameplay::BoardProblems(board).empty());
  }
  RecordProperty("kills", killed);
  RecordProperty("resumed", resumed);
  RecordProperty("halfDoneCommits", hot);
  RecordProperty("challengesWon", static_cast<int>(won.size()));
  EXPECT_GE(won.size(), challengeRounds > 0 ? 1u : 0u) << "no challenge was won: the check proved nothing";
  EXPECT_EQ(killed, KillRounds());
  EXPECT_GE(resumed, 1) << "no kill left a round to resume: the test proved nothing";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

}  // namespace
