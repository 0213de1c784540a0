/*
 * Checks the script driver at two levels: the parser called directly, and the built binary run as
 * a child process. The parser tests look at line numbers, messages, limits and the parsed fields.
 * The binary tests put their files in a temporary folder, run a script there, and judge the exit
 * status and the stdout, kept both as text lines and as those lines that parse as JSON. Runs that
 * need their own options or environment go through a local runner that sends stderr to a file in
 * the folder, so that file has to be read before the next run there replaces it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Script.h"
#include "tests/app/RunBinary.h"

using namespace quorbit;

TEST(ScriptParse, RejectsBadLinesWithTheirNumber) {
  struct Case {
    const char* script;
    int line;
    const char* expect;
  } cases[] = {
      {"frames 1\n\nfly away\n", 3, "unknown command \"fly\""},
      {"# comment\nframes x\n", 2, "bad integer \"x\""},
      {"wait -1\n", 1, "wait must be"},
      {"down 10\n", 1, "takes 2 argument(s)"},
      {"drag 0 0 1 1 0\n", 1, "drag steps"},
      {"key enter\n", 1, "unknown key"},
      {"app focus 2\n", 1, "app takes"},
      {"clock 2021-02-30T00:00:00\n", 1, "bad time"},
      {"dump everything\n", 1, "dump takes"},
      {"board put 3\n", 1, "board takes"},
      {"ads sometimes\n", 1, "ads takes"},
      {"dt 0\n", 1, "dt must be"},
      // A frame time that rounds to zero (or near it) would make `wait` endless.
      {"dt 1e-300\n", 1, "dt must be"},
      {"dt 0.00001\n", 1, "dt must be"},
      {"dt 1.5\n", 1, "dt must be"},
      // A wait is bounded by the frames it costs at the frame time then in force.
      {"wait 1000000\n", 1, "more than 10000000 frames"},
      {"dt 0.0001\nframes 1\nwait 1001\n", 3, "more than 10000000 frames"},
      {"frames 10000001\n", 1, "frames must be"},
  };
  // The wait cases turn on the frame count, not the seconds: after "dt 0.0001", a wait of 1001 s
  // costs 10010000 frames, just over the limit of 10000000.
  for (auto& c : cases) {
    std::vector<ScriptLine> lines;
    std::string err;
    int line = 0;
    EXPECT_FALSE(ParseScript(c.script, lines, err, line)) << c.script;
    EXPECT_EQ(line, c.line) << c.script;
    EXPECT_NE(err.find(c.expect), std::string::npos) << c.script << " -> " << err;
  }
}

TEST(ScriptParse, TakesFrameTimesAndWaitsWithinTheirBounds) {
  // These stay just inside the limits: 999 s at 0.0001 is 9990000 frames, and 166666 s at a
  // sixtieth is 9999960. In the script with two dt lines the later one must count: 100000 s at 0.5
  // is 200000 frames, but at 0.0001 it would be far too many.
  for (const char* script : {"dt 0.0001\nwait 999\n", "dt 1\nwait 1000000\n", "wait 166666\n",
                             "dt 0.0001\ndt 0.5\nwait 100000\n", "frames 10000000\n"}) {
    std::vector<ScriptLine> lines;
    std::string err;
    int line = 0;
    EXPECT_TRUE(ParseScript(script, lines, err, line)) << script << " -> line " << line << ": " << err;
  }
  // A wait of zero still costs one frame. The result -1 marks a wait that cannot be counted: a
  // frame time of zero, or more frames than allowed, as with 1e6 s at 0.0001.
  EXPECT_EQ(WaitFrames(1, 1.0f / 60.0f), 60);
  EXPECT_EQ(WaitFrames(0, 1.0f / 60.0f), 1);
  EXPECT_EQ(WaitFrames(1, 0), -1);
  EXPECT_EQ(WaitFrames(1e6, 0.0001f), -1);
}

TEST(ScriptParse, KeepsCommandsArgumentsAndEchoText) {
  std::vector<ScriptLine> lines;
  std::string err;
  int line = 0;
  ASSERT_TRUE(ParseScript("  # hi\nframes 3\r\necho  two  words\ndrag 0 0 100 -50 4\n", lines, err, line))
      << err;
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].line, 2);
  EXPECT_EQ(lines[1].rest, "two  words");
  EXPECT_EQ(lines[2].args.size(), 5u);
}

TEST(Binary, ErrorLineNamesTheScriptLineAndExitsTwo) {
  std::string dir = testkit::MakeTempFolder("qb-err");
  ASSERT_FALSE(dir.empty());
  // The tap line is well formed, so the failure comes while the script is running. The echo after
  // it must not be reached.
  auto r = RunScript("frames 1\ntap NoSuchObject\necho never\n", dir);
  EXPECT_EQ(r.status, 2);
  auto* e = r.With("error");
  ASSERT_NE(e, nullptr);
  EXPECT_EQ((*e)["line"], 2);
  EXPECT_NE((*e)["error"].get<std::string>().find("NoSuchObject"), std::string::npos);
  for (auto& l : r.lines) EXPECT_NE(l, "never");
}

TEST(Binary, MalformedScriptRunsNothing) {
  std::string dir = testkit::MakeTempFolder("qb-bad");
  ASSERT_FALSE(dir.empty());
  auto r = RunScript("echo first\nframes lots\n", dir);
  EXPECT_EQ(r.status, 2);
  // Asserted first because the next check indexes the first line.
  ASSERT_FALSE(r.lines.empty());
  EXPECT_NE(r.lines[0], "first") << "nothing runs before the script is known to be well formed";
}

TEST(Binary, HeadlessRunDumpsSceneTreeAndWritesAScreenshot) {
  std::string dir = testkit::MakeTempFolder("qb-shot");
  ASSERT_FALSE(dir.empty());
  auto r = RunScript("frames 5\ndump scene\ndump tree\nscreenshot " + dir + "/shot.png\necho done\n", dir,
                     "--seed 1 --now 2021-03-15T10:00:00");
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines[0]);
  auto* scene = r.With("scene");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ((*scene)["scene"], 0);
  const nlohmann::json* tree = nullptr;
  // The tree dump is recognised by its shape, the array among the JSON lines; the scene dump is an
  // object.
  for (auto& j : r.json)
    if (j.is_array()) tree = &j;
  ASSERT_NE(tree, nullptr);
  bool canvas = false;
  for (auto& o : *tree) canvas = canvas || o["path"] == "Canvas";
  EXPECT_TRUE(canvas);
  ASSERT_TRUE(std::filesystem::exists(dir + "/shot.png"));
  std::ifstream png(dir + "/shot.png", std::ios::binary);
  // Zeroed so that a file shorter than eight bytes fails the comparison instead of leaving unset
  // bytes in it. In the PNG signature the letters are bytes 1 to 3, after one non-text byte.
  char sig[8] = {};
  png.read(sig, 8);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_EQ(r.lines.back(), "done");
}

namespace {

// The binary with the given arguments (no script file of its own); stdout lines and the status.
BinaryRun RunQuorbit(const std::string& args, const std::string& dir, const std::string& env = "") {
  // A run that wrongly starts the game without a script would never end on its own.
  std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " timeout 60 '" + QUORBIT_BINARY +
                    "' --headless " + args + " 2>'" + dir + "/stderr.txt' </dev/null";
  BinaryRun r;
  FILE* p = popen(cmd.c_str(), "r");
  // If the shell cannot be started, the caller gets a default result with no lines.
  if (!p) return r;
  char buf[4096];
  std::string acc;
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) acc.append(buf, n);
  int st = pclose(p);
  // A process ended by a signal gives -1. When the time limit strikes, timeout itself exits with
  // 124, so a hanging run does not look like the expected 0 or 2.
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  std::istringstream in(acc);
  std::string line;
  while (std::getline(in, line)) {
    r.lines.push_back(line);
    // With exceptions turned off, text that is not JSON comes back as a discarded value. Such a
    // line, like the output of echo, is kept in lines but not in json.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.json.push_back(j);
  }
  return r;
}

// Holds the last run's stderr, since the shell truncates the file each time. A file that cannot be
// opened gives an empty string.
std::string Stderr(const std::string& dir) {
  std::ifstream in(dir + "/stderr.txt");
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

TEST(Binary, AFolderGivenAsTheScriptIsAnError) {
  std::string dir = testkit::MakeTempFolder("qb-scriptdir");
  // The data folder exists beforehand, so a missing save.db below shows that the game did not
  // start and not that it had nowhere to write.
  std::filesystem::create_directories(dir + "/data");
  auto r = RunQuorbit("--script '" + dir + "' --data-dir '" + dir + "/data'", dir);
  EXPECT_EQ(r.status, 2);
  auto* e = r.With("error");
  ASSERT_NE(e, nullptr) << Stderr(dir);
  EXPECT_NE((*e)["error"].get<std::string>().find("directory"), std::string::npos) << *e;
  EXPECT_FALSE(std::filesystem::exists(dir + "/data/save.db")) << "nothing may start";
}

TEST(Binary, EmptyValuesOfPathOptionsAreErrors) {
  // Where the real per-user folder would be, so that a run that falls back to it is seen.
  std::string dir = testkit::MakeTempFolder("qb-emptydir");
  std::string home = dir + "/home";
  std::filesystem::create_directories(home);
  std::ofstream(dir + "/script.txt") << "frames 1\necho ran\n";
  const std::string env = "XDG_DATA_HOME='" + home + "' HOME='" + home + "'";
  const std::string script = "--script '" + dir + "/script.txt' ";
  // Each variant empties one path option and keeps the others usable, so the complaint can come
  // from that option alone.
  for (const std::string& args :
       {script + "--data-dir ''", "--data-dir '" + dir + "' --script ''",
        script + "--data-dir '" + dir + "' --font ''", script + "--data-dir '" + dir + "' --assets ''"}) {
    SCOPED_TRACE(args);
    auto r = RunQuorbit(args, dir, env);
    EXPECT_EQ(r.status, 2);
    // The script would echo "ran", so any stdout line means a run went ahead. The message after <<
    // is evaluated only on failure, when lines[0] exists.
    EXPECT_TRUE(r.lines.empty()) << r.lines[0];
    EXPECT_NE(Stderr(dir).find("needs a value"), std::string::npos) << Stderr(dir);
  }
  EXPECT_TRUE(std::filesystem::is_empty(home)) << "the per-user folder was used";
}

TEST(Binary, UnderAScriptTheAnalyticsCheckEndsAtAFixedGameTime) {
  // The check is made to take 7 s; the first events of a new player come at about 5.5 s.
  std::string dir = testkit::MakeTempFolder("qb-analytics");
  // The folder is wiped before each run, so both start as a new player. The dumps fall at 6.5 s
  // and 7.5 s of game time, either side of the 7 s check.
  auto run = [&] {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/script.txt") << "wait 6.5\ndump events\nwait 1\ndump events\n";
    return RunQuorbit(
        "--script '" + dir + "/script.txt' --data-dir '" + dir + "' --seed 1 --now 2021-03-15T10:00:00", dir,
        "QUORBIT_ANALYTICS_DELAY_MS=7000");
  };
  // Collects the names in the order printed, so the comparison below checks order as well as
  // content.
  auto analytics = [](const nlohmann::json& part) {
    std::vector<std::string> names;
    for (auto& e : part)
      if (e["channel"] == "analytics") names.push_back(e["name"]);
    return names;
  };
  const auto first = run();
  ASSERT_EQ(first.status, 0) << Stderr(dir);
  ASSERT_EQ(first.json.size(), 2u);
  const auto before = first.json[0], after = first.json[1];
  // Before the check ends, events are held and none sent; afterwards the held list is empty and
  // the same names, in the same order, have been sent.
  EXPECT_TRUE(analytics(before["sent"]).empty()) << before;
  EXPECT_FALSE(analytics(before["held"]).empty()) << before;
  EXPECT_TRUE(after["held"].empty()) << after;
  EXPECT_EQ(analytics(after["sent"]), analytics(before["held"])) << after;
  // And the same script prints the same on a second run.
  const auto second = run();
  EXPECT_EQ(second.lines, first.lines);
}

// The byte 0xCD opens a two-byte UTF-8 sequence, and the ASCII letter after it makes that invalid.
// The literals are split because a hex escape swallows any hex digits that follow, such as the "a"
// of "ames" or the "b".
TEST(Binary, BytesThatAreNotUtf8AreReportedNotACrash) {
  // The error line quotes the script's text, which must not stop it from being written.
  for (const char* script : {"fr\xcd"
                             "ames 1\n",
                             "player set isNewUser fal\xcd"
                             "se\n",
                             "player set curGameTarget.dateKey a\xcd"
                             "b\ndump player\n"}) {
    SCOPED_TRACE(script);
    std::string dir = testkit::MakeTempFolder("qb-utf8");
    auto r = RunScript(script, dir);
    EXPECT_EQ(r.status, 2) << Stderr(dir);
    auto* e = r.With("error");
    ASSERT_NE(e, nullptr) << Stderr(dir);
    EXPECT_EQ((*e)["line"], 1);
  }
}
