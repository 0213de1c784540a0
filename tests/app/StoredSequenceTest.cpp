// Seeded random sequences of runs of the real binary and of what happens to the data folder
// between them: a damaged save file, a damaged record or day, a disk that fills up and frees
// again, pauses, quits and kills. After every run the start must have read what the last save
// that worked wrote, every file moved aside must still hold the bytes it had, and the player
// must have been told exactly what went wrong. A failing sequence is shrunk and printed as the
// driver scripts and folder steps that replay it. QUORBIT_STORED_SEQUENCES sets how many
// sequences run (default 6).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "RunBinary.h"
#include "tests/common/Env.h"
#include "tests/common/Files.h"
#include "tests/common/ShownText.h"

namespace {

namespace fs = std::filesystem;

// Falls back to 6 when the variable gives no count; each sequence starts the real binary several
// times, so a high count is slow.
int Sequences() {
  return testkit::EnvCount("QUORBIT_STORED_SEQUENCES", 6);
}

using testkit::ReadFile;
using testkit::WriteFile;

// Counts lines that hold the part, not occurrences: a line with the part twice adds 1.
int Lines(const std::string& text, const std::string& part) {
  int n = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) n += line.find(part) != std::string::npos;
  return n;
}

int Shown(const nlohmann::json& tree, const std::string& part) {
  return testkit::CountShown(tree, part);
}

const char kDamageNotice[] = "Earlier progress could not be read";
const char kCannotSave[] = "progress cannot be saved";
const char kFullReason[] = "disk is full";

enum class Kind { Run, TruncateFile, GarbageFile, NestedRecord, BadDay, DiskFull, DiskFree };

// Folder steps leave ops empty, so the op loop of Shrink passes over them.
struct Step {
  Kind kind = Kind::Run;
  std::vector<std::string> ops;  // Run: "set N", "pause", "resume", "wait"; "quit" last, or a kill
};

std::string Describe(const Step& s) {
  switch (s.kind) {
    case Kind::TruncateFile:
      return "# folder: cut save.db to half its size\n";
    case Kind::GarbageFile:
      return "# folder: replace save.db by bytes that are no database\n";
    case Kind::NestedRecord:
      return "# folder: store 60000 nested arrays as the player record\n";
    case Kind::BadDay:
      return "# folder: store results with one day of the wrong shape\n";
    case Kind::DiskFull:
      return "# folder: every save fails (a trigger raises 'database or disk is full')\n";
    case Kind::DiskFree:
      return "# folder: saves work again\n";
    case Kind::Run:
      break;
  }
  return "";
}

// The script of one run: past the loading screen, a look at what was read, the ops, a last look.
std::string Script(const Step& s) {
  // Play expects exactly two tree dumps per run: this one, taken before the ops, and the one after
  // them. Another `dump tree` in the script breaks that check and the indexes 0 and 1 used there.
  std::string out = "wait 9\ndump player\ndump tree\n";
  bool quit = false;
  for (const std::string& op : s.ops) {
    // rfind with position 0 is a prefix test; substr(4) drops "set ", so "set 57" becomes "player
    // set maxScore 57".
    if (op.rfind("set ", 0) == 0)
      out += "player set maxScore " + op.substr(4) + "\n";
    else if (op == "pause")
      out += "app pause\n";
    else if (op == "resume")
      out += "app resume\n";
    else if (op == "wait")
      out += "wait 0.5\n";
    else if (op == "quit")
      quit = true;
  }
  // The quit is held back until after this last look, so a save that fails while quitting can
  // reach the log but not the second tree dump. Play keeps two failure flags for that reason.
  out += "wait 0.2\ndump tree\n";
  if (quit) out += "app quit\n";
  return out;
}

std::string Replay(const std::vector<Step>& seq) {
  std::string out;
  int run = 0;
  for (const Step& s : seq) {
    if (s.kind == Kind::Run)
      out += "# run " + std::to_string(++run) + " (a script without `app quit` ends as a kill)\n" + Script(s);
    else
      out += Describe(s);
  }
  return out;
}

// What the game must show, kept from the steps so far.
struct Model {
  // Follows the trigger inside save.db, so it goes back to false when a damaged file is moved
  // aside and a new one begins.
  bool diskFull = false;
  // The maxScore the last working save wrote; 0 in a fresh folder.
  int storedBest = 0;
  bool recordBad = false;      // the stored record cannot be read
  bool fileDamaged = false;    // the save file is damaged, not yet started on
  bool backupPending = false;  // an unreadable value waits to be copied aside
};

// sqlite3_open creates a missing file, so Play checks that save.db exists before it calls this.
// The sql may hold several statements, run in order.
void Exec(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  sqlite3_open(db.c_str(), &h);
  sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr);
  sqlite3_close(h);
}

// A trigger is stored in the database file, so it outlives the process and still blocks inserts in
// the next run. Its text contains kFullReason, which Play looks for in the log. IF NOT EXISTS lets
// two DiskFull steps follow each other.
const char kTrigger[] =
    "CREATE TRIGGER IF NOT EXISTS full BEFORE INSERT ON kv BEGIN SELECT RAISE(FAIL, 'database or disk is "
    "full'); END;";

// Runs the sequence in a fresh folder; the first broken expectation, or "".
std::string Play(const std::vector<Step>& seq, const std::string& dir) {
  // Shrink plays many sequences in the same folder; leftovers of one would change what the next
  // one reads.
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string db = dir + "/save.db";
  Model m;
  std::vector<std::pair<std::string, std::string>> asides;  // file, bytes it must keep
  std::string pendingBytes;
  int run = 0;
  for (const Step& s : seq) {
    // Without a save file the folder steps do nothing. Shrink can drop the leading runs, so a
    // sequence may well begin with such a step.
    const bool exists = fs::exists(db);
    switch (s.kind) {
      case Kind::TruncateFile:
      case Kind::GarbageFile: {
        // A file damaged already is left alone until a run has started on it, so pendingBytes
        // stays equal to what is on disk.
        if (!exists || m.fileDamaged) break;
        std::string bytes = ReadFile(db);
        // Halving needs at least 8192 bytes: 12288 bytes are cut to 6144, while a file of 4096
        // gets the plain text instead, as it does for GarbageFile.
        bytes = s.kind == Kind::TruncateFile && bytes.size() >= 8192 ? bytes.substr(0, bytes.size() / 2)
                                                                     : "no database at all\n";
        WriteFile(db, bytes);
        pendingBytes = bytes;
        m.fileDamaged = true;
        break;
      }
      case Kind::NestedRecord:
      case Kind::BadDay: {
        if (!exists || m.fileDamaged) break;
        std::string value, key;
        if (s.kind == Kind::NestedRecord) {
          key = "player_data_save";
          // The brackets balance, so it is the depth of the nesting and not broken syntax that the
          // model counts as unreadable.
          value = std::string(60000, '[') + std::string(60000, ']');
          m.recordBad = true;
        } else {
          key = "dc.save";
          // The first day is whole; the second has text where the first has a number for Index,
          // and no IsCompleted. recordBad stays as it was, because the best score lives under
          // another key and must still be read.
          value =
              R"({"20210314": {"DateKey": "20210314", "ChallengeSts": [{"Index": 3, "IsCompleted": true}]},)"
              R"( "20210315": {"DateKey": "20210315", "ChallengeSts": [{"Index": "0"}]}})";
        }
        // The trigger would refuse this insert too, so it is dropped first and put back when the
        // disk is meant to be full.
        Exec(db, "DROP TRIGGER IF EXISTS full; INSERT OR REPLACE INTO kv(key, value) VALUES('" + key +
                     "', '" + value + "');" + (m.diskFull ? kTrigger : ""));
        m.backupPending = true;
        break;
      }
      case Kind::DiskFull:
        if (!exists || m.fileDamaged) break;
        Exec(db, kTrigger);
        m.diskFull = true;
        break;
      case Kind::DiskFree:
        if (!exists || m.fileDamaged) break;
        Exec(db, "DROP TRIGGER IF EXISTS full;");
        m.diskFull = false;
        break;
      case Kind::Run: {
        ++run;
        const std::string where = "run " + std::to_string(run) + ": ";
        const bool damagedStart = m.fileDamaged;
        if (damagedStart) {
          // The first file moved aside ends in ".unreadable"; with one in the list the next ends
          // in ".unreadable.2", then ".unreadable.3".
          asides.push_back(
              {db + ".unreadable" + (asides.empty() ? "" : "." + std::to_string(asides.size() + 1)),
               pendingBytes});
          // The game goes on with a new database: no stored score, no trigger, and no bad value
          // left to copy, since all of them went away with the old file.
          m = Model();
        }
        const int expectBest = m.recordBad ? 0 : m.storedBest;
        bool failed = false, failedBeforeLook = false;
        // Copying the bad value aside is a write at the start of the run. On a full disk it fails
        // even if the script never pauses, and stays pending for the next run.
        if (m.backupPending) {
          if (m.diskFull)
            failed = failedBeforeLook = true;
          else
            m.backupPending = false;
        }
        // A set counts as stored once a pause or quit follows it. With "set 40", "pause", "set 90"
        // and then a kill, storedBest is 40, and the next start must read 40 and not 90.
        int best = expectBest;
        for (const std::string& op : s.ops) {
          if (op.rfind("set ", 0) == 0) best = std::stoi(op.substr(4));
          if (op != "pause" && op != "quit") continue;
          if (m.diskFull) {
            failed = true;
            if (op == "pause") failedBeforeLook = true;
          } else {
            m.storedBest = best;
            m.recordBad = false;
          }
        }
        BinaryRun r = RunScript(Script(s), dir);
        const std::string log = ReadFile(dir + "/stderr.txt");
        if (r.status != 0) return where + "exit status " + std::to_string(r.status) + "\n" + log;
        const nlohmann::json* player = r.With("maxScore");
        if (!player) return where + "no player dump";
        if ((*player)["maxScore"] != expectBest)
          return where + "the start read a best of " + (*player)["maxScore"].dump() +
                 ", the last save that worked " + std::to_string(expectBest);
        std::vector<nlohmann::json> trees;
        for (const auto& j : r.json)
          if (j.is_array()) trees.push_back(j);
        if (trees.size() != 2) return where + "expected two tree dumps";
        const int damageShown = Shown(trees[0], kDamageNotice);
        if (damageShown != (damagedStart ? 1 : 0))
          return where + "the set-aside message was shown " + std::to_string(damageShown) + " times";
        // Several failing saves in one run still give a single message, and a single logged reason
        // below.
        const int cannotShown = Shown(trees[1], kCannotSave);
        if (cannotShown != (failedBeforeLook ? 1 : 0))
          return where + "the cannot-save message was shown " + std::to_string(cannotShown) + " times";
        if (Lines(log, kFullReason) != (failed ? 1 : 0))
          return where + "the reason of failing saves was logged " + std::to_string(Lines(log, kFullReason)) +
                 " times\n" + log;
        // Files from earlier runs are compared again too, so a later start that overwrites an old
        // one is caught.
        for (const auto& [file, bytes] : asides)
          if (ReadFile(file) != bytes) return where + file + " no longer holds the bytes moved aside";
        break;
      }
    }
  }
  return "";
}

// The same seed gives the same sequence everywhere: the standard fixes the output of mt19937, and
// the plain remainder avoids std::uniform_int_distribution, whose results differ between
// libraries.
std::vector<Step> Generate(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
  std::vector<Step> seq;
  int score = 0;
  const int steps = 6 + pick(6);
  for (int i = 0; i < steps; ++i) {
    Step s;
    // Step 0 is always a run, since before it there is no save file to damage.
    if (i > 0 && pick(2) == 0) {
      const Kind kinds[] = {Kind::TruncateFile, Kind::GarbageFile, Kind::NestedRecord,
                            Kind::BadDay,       Kind::DiskFull,    Kind::DiskFree};
      s.kind = kinds[pick(6)];
    } else {
      const int ops = 1 + pick(6);
      for (int k = 0; k < ops; ++k) {
        switch (pick(4)) {
          case 0:
            // The score grows by 10 to 99 and is never reset, so no two sets share a value and a
            // stale read shows. Picks of 5 and 20 give "set 15" and "set 45".
            s.ops.push_back("set " + std::to_string(score += 10 + pick(90)));
            break;
          case 1:
            s.ops.push_back("pause");
            break;
          case 2:
            s.ops.push_back("resume");
            break;
          default:
            s.ops.push_back("wait");
        }
      }
      // About half the runs get no quit and end as a kill, which must lose what was set after the
      // last pause.
      if (pick(2) == 0) s.ops.push_back("quit");
    }
    seq.push_back(std::move(s));
  }
  return seq;
}

// Drops steps, then ops inside runs, as long as the sequence still fails.
std::vector<Step> Shrink(std::vector<Step> seq, const std::string& dir) {
  // Passes repeat until one removes nothing, because dropping an op can make a whole step
  // removable. A shorter sequence is kept if it fails in any way, not necessarily with the first
  // message.
  for (bool progress = true; progress;) {
    progress = false;
    for (size_t i = 0; i < seq.size(); ++i) {
      std::vector<Step> shorter = seq;
      shorter.erase(shorter.begin() + static_cast<long>(i));
      if (!Play(shorter, dir).empty()) {
        seq = std::move(shorter);
        progress = true;
        // The next item has moved into this place, so the index steps back. At 0 the unsigned
        // value wraps round and the loop's ++i brings it back to 0.
        --i;
      }
    }
    for (size_t i = 0; i < seq.size(); ++i)
      for (size_t k = 0; k < seq[i].ops.size(); ++k) {
        std::vector<Step> shorter = seq;
        shorter[i].ops.erase(shorter[i].ops.begin() + static_cast<long>(k));
        if (!Play(shorter, dir).empty()) {
          seq = std::move(shorter);
          progress = true;
          --k;
        }
      }
  }
  return seq;
}

TEST(StoredSequenceTest, EveryOrderOfSavesDamageAndFullDisksKeepsWhatWasSaved) {
  const std::string dir = testkit::MakeTempFolder("qb-stored-seq");
  ASSERT_FALSE(dir.empty());
  const int n = Sequences();
  for (int i = 0; i < n; ++i) {
    const uint32_t seed = 9100u + static_cast<uint32_t>(i);
    const std::vector<Step> seq = Generate(seed);
    const std::string failure = Play(seq, dir);
    if (failure.empty()) continue;
    const std::vector<Step> small = Shrink(seq, dir);
    // Played once more because the shrunk sequence may break another expectation than the original
    // did.
    ADD_FAILURE() << "seed " << seed << ": " << Play(small, dir) << "\nshortest sequence found:\n"
                  << Replay(small);
    break;
  }
  fs::remove_all(dir);
}

}  // namespace
