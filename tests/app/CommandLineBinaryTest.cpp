// The command line through the real binary: what each form prints, on which stream, and with
// which exit status. A packager's scripts and a player's shell meet these, not the parser.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "tests/app/RunBinary.h"

namespace {

// Writes the text to a fixed file name in the folder and returns the path already wrapped in
// single quotes, ready to be joined into a shell command. The temporary stream is destroyed at the
// end of its statement, so the file is flushed and closed before a run can read it. A second call
// with the same folder replaces the first script.
std::string Script(const std::string& dir, const std::string& text) {
  const std::string file = dir + "/cli-script.txt";
  std::ofstream(file) << text;
  return "'" + file + "'";
}

// A tag counts when it opens a line: the rfind at position 0 covers the very first line, the find
// with a leading newline covers the later ones. An "[info]" quoted in the middle of a message does
// not match.
bool HasLevel(const std::string& err, const char* level) {
  return err.rfind(std::string("[") + level + "]", 0) == 0 ||
         err.find(std::string("\n[") + level + "]") != std::string::npos;
}

}  // namespace

TEST(CommandLineVersion, IsTheProjectVersionOnOneLine) {
  testkit::TempFolder dir("qb-version");
  const ArgsRun r = RunArgs("--version", dir.path());
  EXPECT_EQ(r.status, 0) << r.err;
  // Equality rather than a search, so an extra line or a missing final newline fails too.
  EXPECT_EQ(r.out, std::string("quorbit ") + QUORBIT_VERSION + "\n");
  EXPECT_EQ(r.err, "");
  // Three numbers, as CMake's project() takes them.
  int parts = 1;
  // Counting starts at one because dots separate the parts: "1.2.3" has two dots and gives 3. The
  // cast keeps isdigit defined for a char that is negative.
  for (char c : std::string(QUORBIT_VERSION)) {
    if (c == '.')
      ++parts;
    else
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(c))) << QUORBIT_VERSION;
  }
  EXPECT_EQ(parts, 3) << QUORBIT_VERSION;
}

TEST(CommandLineBinaryForms, ExitStatusAndMessageForEachForm) {
  testkit::TempFolder dir("qb-forms");
  const std::string d = "--data-dir '" + dir.path() + "' ";
  const std::string s = Script(dir.path(), "frames 1\n");
  struct Case {
    std::string args;
    int status;
    const char* out;  // the whole of stdout, or null for "not checked"
    const char* err;  // a piece stderr holds, "" for an empty stderr
  } cases[] = {
      {"-h", 0, nullptr, ""},
      {"--help", 0, nullptr, ""},
      {"-qh", 0, nullptr, ""},
      {"-qx", 2, "", "quorbit: unknown option \"-qx\"\nusage: quorbit"},
      {"--version --seed 1", 0, nullptr, ""},
      {"--bogus", 2, "", "quorbit: unknown option \"--bogus\"\nusage: quorbit"},
      {"--seed=x", 2, "", "quorbit: --seed needs a non-negative integer, got \"x\"\n"},
      {"--seed x", 2, "", "quorbit: --seed needs a non-negative integer, got \"x\"\n"},
      {"--seed=", 2, "", "quorbit: --seed needs a value, got \"\"\n"},
      {"--seed", 2, "", "quorbit: --seed needs a value\n"},
      {"--scene=3", 2, "", "quorbit: --scene needs 0, 1 or 2, got \"3\"\n"},
      {"--size=10x10", 2, "", "--size needs WxH between 64 and 8192, got \"10x10\""},
      {"--headless=yes", 2, "", "quorbit: --headless takes no value, got \"yes\"\n"},
      {"--version=2", 2, "", "quorbit: --version takes no value, got \"2\"\n"},
      {"--headless -- stray", 2, "", "quorbit: unexpected argument \"stray\": quorbit takes no operands\n"},
      {"--headless stray", 2, "", "quorbit: unexpected argument \"stray\": quorbit takes no operands\n"},
      // After -- nothing is an option, not even one the table knows.
      {"-- --headless", 2, "", "quorbit: unexpected argument \"--headless\": quorbit takes no operands\n"},
      {"--headless --script=" + s + " " + d + "--seed=1 --", 0, "", "[info]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const ArgsRun r = RunArgs(c.args, dir.path());
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.out) {
      EXPECT_EQ(r.out, c.out);
    }
    if (std::string(c.err).empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
  }
  EXPECT_EQ(RunArgs("-h", dir.path()).out, quorbit::HelpText());
  EXPECT_EQ(RunArgs("--help", dir.path()).out, quorbit::HelpText());
  EXPECT_EQ(RunArgs("-qh", dir.path()).out, quorbit::HelpText());
}

TEST(CommandLineBinaryForms, AValueAfterAnEqualsSignIsTheSameRunAsTheNextArgument) {
  testkit::TempFolder dir("qb-equals");
  const std::string s = Script(dir.path(), "frames 30\ndump board\ndump player\n");
  // Both runs get the same script, seed, clock and scene, so the spelling of the options is the
  // difference under test. The data folders differ (a and b), so the second run does not start
  // from what the first one saved.
  const std::string spaced = "--headless --script " + s + " --data-dir '" + dir.path() +
                             "/a' --seed 5 --now 2021-03-15T10:00:00 --scene 2";
  const std::string joined = "--headless --script=" + s + " --data-dir='" + dir.path() +
                             "/b' --seed=5 --now=2021-03-15T10:00:00 --scene=2";
  const ArgsRun a = RunArgs(spaced, dir.path());
  const ArgsRun b = RunArgs(joined, dir.path());
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  // Two outputs that both lack a board would still compare equal, so the board dump has to be
  // found before the comparison means anything.
  EXPECT_NE(a.out.find("\"cells\""), std::string::npos) << a.out;
  EXPECT_EQ(a.out, b.out);
}

TEST(CommandLineBinaryLevels, QuietAndVerboseSetOnlyWhatStandardErrorShows) {
  testkit::TempFolder dir("qb-levels");
  const std::string s = Script(dir.path(), "frames 2\ndump log\n");
  auto run = [&](const std::string& flags, const std::string& sub) {
    return RunArgs("--headless --script " + s + " --data-dir '" + dir.path() + "/" + sub +
                       "' --seed 1 --now 2021-03-15T10:00:00 " + flags,
                   dir.path());
  };
  const ArgsRun plain = run("", "plain");
  const ArgsRun quiet = run("-q", "quiet");
  const ArgsRun verbose = run("-v", "verbose");
  const ArgsRun together = run("-vq", "together");  // the last flag holds, as when written apart
  for (const ArgsRun* r : {&plain, &quiet, &verbose, &together}) ASSERT_EQ(r->status, 0) << r->err;
  EXPECT_EQ(together.err, quiet.err);
  // A script run keeps the stderr that tests and tools read; -v adds nothing to it.
  EXPECT_TRUE(HasLevel(plain.err, "info")) << plain.err;
  EXPECT_EQ(verbose.err, plain.err);
  EXPECT_FALSE(HasLevel(quiet.err, "info")) << quiet.err;
  EXPECT_FALSE(HasLevel(quiet.err, "warning")) << quiet.err;
  // The driver's log sees every line whatever stderr shows.
  EXPECT_EQ(quiet.out, plain.out);
  EXPECT_NE(plain.out.find("\"level\":\"info\""), std::string::npos) << plain.out;
}

TEST(CommandLineBinaryLevels, AWindowRunShowsInfoLinesOnlyWhenAskedFor) {
  // The shell's "command -v" exits with a non-zero status when the program is not found, and the
  // test is then skipped instead of failed.
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  testkit::TempFolder dir("qb-window");
  // The third case gives both flags and expects no info lines, so a -q after -v has to win.
  struct Case {
    const char* flags;
    bool info;
  } cases[] = {{"", false}, {"-v", true}, {"-v -q", false}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    // The counter gives the cases the folders w1, w2 and w3, so a folder left by one case cannot
    // satisfy the existence check of the next.
    const std::string data = dir.path() + "/w" + std::to_string(++n);
    const ArgsRun r = RunArgs(std::string("--data-dir '") + data + "' --seed 1 " + c.flags, dir.path(), data);
    // The start-up ran: the data folder holds what it wrote.
    EXPECT_TRUE(std::filesystem::exists(data)) << r.err;
    EXPECT_EQ(HasLevel(r.err, "info"), c.info) << r.err;
    // Debug lines stay off stderr in all three cases, -v included.
    EXPECT_FALSE(HasLevel(r.err, "debug")) << r.err;
  }
}
