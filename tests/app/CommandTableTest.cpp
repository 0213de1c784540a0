// The driver's command table and the command-line options against what they promise: every form
// `--help` shows is one the checker takes (and nothing longer or shorter), the binary prints that
// help, every dump name prints, and the options keep their accepted forms and messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "app/CommandLine.h"
#include "app/Commands.h"
#include "app/Script.h"
#include "tests/app/RunBinary.h"

using namespace quorbit;

namespace {

// Splits on runs of whitespace. An empty string gives no words, which is how a command without
// arguments expands to its bare name.
std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// One upper-case letter anywhere makes a word a placeholder, so "WxH" is filled in while an all
// lower-case word is kept as a literal. The lambda takes unsigned char because isupper is
// undefined for negative values.
bool IsPlaceholder(const std::string& w) {
  return std::any_of(w.begin(), w.end(), [](unsigned char c) { return std::isupper(c); });
}

// A value of the kind a placeholder names.
std::string Sample(const std::string& placeholder) {
  // A time is recognised by part of its text, a size by the exact word, so brackets must be gone
  // before the call. Other placeholders get "1", so a new kind that does not accept 1 needs its
  // own case here.
  if (placeholder.find("YYYY") != std::string::npos) return "2021-03-15T10:00:00";
  if (placeholder == "WxH") return "100x200";
  return "1";
}

struct Form {
  std::string line;
  bool repeats = false;  // its last argument may be given again
};

// The lines a help form stands for: each [optional] word left out or given, placeholders filled.
std::vector<Form> Expand(const std::string& name, const std::string& form) {
  // Starts from the bare name and extends each line collected so far by one word at a time. For
  // the name "go" and the form "X [fast]", X gives "go 1", then the optional word gives "go 1" and
  // "go 1 fast".
  std::vector<Form> out{{name}};
  for (std::string w : Words(form)) {
    // Both marks must be read before the erase below, which strips brackets and dots from the
    // word.
    const bool optional = w.front() == '[';
    const bool repeats = w.find("...") != std::string::npos;
    w.erase(std::remove_if(w.begin(), w.end(), [](char c) { return c == '[' || c == ']' || c == '.'; }),
            w.end());
    const std::string value = IsPlaceholder(w) ? Sample(w) : w;
    std::vector<Form> next;
    for (const Form& f : out) {
      // An optional word keeps the line without it as well, so each one doubles the number of
      // lines. The kept line also keeps its own repeats flag, since its last word has not changed.
      if (optional) next.push_back(f);
      next.push_back({f.line + " " + value, repeats});
    }
    out = next;
  }
  return out;
}

// A fixed argument text wins over a list of choices. A command with neither yields one empty form,
// not an empty list, so its bare name is still tested.
std::vector<std::string> HelpForms(const Command& c) {
  if (c.args) return {c.args};
  return c.choices ? c.choices() : std::vector<std::string>{""};
}

// Runs the parser alone on a one-line script, so no command is executed. The parser's message is
// copied out when the caller asks for it.
bool Takes(const std::string& line, std::string* why = nullptr) {
  std::vector<ScriptLine> lines;
  std::string err;
  int at = 0;
  const bool ok = ParseScript(line + "\n", lines, err, at);
  if (why) *why = err;
  return ok;
}

}  // namespace

TEST(CommandTable, EveryFormTheHelpShowsIsTakenAndNothingLongerOrShorter) {
  for (const Command& c : Commands()) {
    SCOPED_TRACE(c.name);
    ASSERT_NE(c.run, nullptr) << "a command that is checked but cannot run";
    std::vector<Form> forms;
    for (const std::string& form : HelpForms(c))
      for (const Form& f : Expand(c.name, form)) forms.push_back(f);
    // Filled completely before the second loop, because whether a longer or shorter line is wrong
    // depends on all the forms of the command, including those listed later.
    std::vector<std::string> taken;
    for (const Form& f : forms) {
      std::string why;
      EXPECT_TRUE(Takes(f.line, &why)) << f.line << " -> " << why;
      taken.push_back(f.line);
    }
    auto shown = [&](const std::string& line) {
      return std::find(taken.begin(), taken.end(), line) != taken.end();
    };
    for (const Form& f : forms) {
      // A longer line must be refused unless the last argument repeats or the help shows that line
      // itself. With forms "go 1" and "go 1 1", adding a word to the first gives the second, which
      // is rightly taken.
      const std::string longer = f.line + " 1";
      if (!f.repeats && !shown(longer)) {
        EXPECT_FALSE(Takes(longer)) << longer << " is taken but the help does not show it";
      }
      // Words are joined by single spaces, so cutting at the last space removes exactly one word.
      // A bare name has no space and is left alone.
      const size_t cut = f.line.rfind(' ');
      if (cut != std::string::npos && !shown(f.line.substr(0, cut))) {
        EXPECT_FALSE(Takes(f.line.substr(0, cut)))
            << f.line.substr(0, cut) << " is taken but the help does not show it";
      }
    }
  }
}

TEST(CommandTable, ArgumentBoundsAreTheOnesTheHelpNames) {
  // The limits are inclusive, so cases sit on the limit and just beyond it. "wait 1000000" is not
  // listed as taken because, at a sixtieth of a second per frame, it would cost 60000000 frames
  // and break the separate limit of 10000000.
  struct Case {
    const char* line;
    bool taken;
  } cases[] = {
      {"frames 0", true},
      {"frames 10000000", true},
      {"frames 10000001", false},
      {"wait 0", true},
      {"wait 1000000.5", false},
      {"dt 0.0001", true},
      {"dt 1", true},
      {"dt 1.0001", false},
      {"drag 0 0 1 1 1", true},
      {"drag 0 0 1 1 10000", true},
      {"drag 0 0 1 1 10001", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Takes(c.line), c.taken) << c.line;
  // The same limits are looked for as text in the help, so changing one in the checker means
  // changing the help and this list with it.
  const std::string help = CommandHelp();
  for (const char* bound : {"0 to 10000000", "0 to 1000000 seconds", "0.0001 to 1 second", "1 to 10000"})
    EXPECT_NE(help.find(bound), std::string::npos) << bound << " missing from\n" << help;
}

TEST(Binary, HelpPrintsTheOptionsAndEveryScriptCommand) {
  const std::string dir = testkit::MakeTempFolder("qb-help");
  const std::string cmd = std::string("'") + QUORBIT_BINARY + "' --help 2>'" + dir + "/stderr.txt'";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[4096];
  // Appends by the count fread returns, with no trimming, so the comparison with the help text
  // below is exact.
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  // pclose returns a wait status, not an exit code. WIFEXITED has to hold before WEXITSTATUS means
  // anything; a process ended by a signal must not pass as status 0.
  const int st = pclose(p);
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  EXPECT_EQ(out, HelpText());
  EXPECT_EQ(out.rfind(Usage(), 0), 0u) << "the help begins with the usage lines";
  // The newline and two spaces tie the name to the start of an entry, so a mention inside some
  // other description does not count.
  for (const CommandLineOption& o : CommandLineOptions())
    EXPECT_NE(out.find(std::string("\n  ") + o.name), std::string::npos) << o.name;
  // The conditional applies to the whole "or": a command that takes arguments must be followed by
  // a space, so a longer name that merely begins the same way does not satisfy it.
  for (const Command& c : Commands())
    EXPECT_NE(out.find(std::string("\n  ") + c.name + (c.minArgs > 0 || c.args ? " " : "")),
              std::string::npos)
        << c.name;
  for (const DumpTarget& t : DumpTargets()) EXPECT_NE(out.find(t.name), std::string::npos) << t.name;
  std::filesystem::remove_all(dir);
}

TEST(Binary, EveryDumpNamePrintsOneJsonLine) {
  const std::string dir = testkit::MakeTempFolder("qb-dumps");
  std::string script = "frames 1\n";
  for (const DumpTarget& t : DumpTargets()) script += std::string("dump ") + t.name + "\n";
  const BinaryRun r = RunScript(script, dir, "--seed 1 --now 2021-03-15T10:00:00");
  ASSERT_EQ(r.status, 0) << (r.lines.empty() ? "" : r.lines[0]);
  // One JSON value per dump target: a dump that printed nothing, or split its output over several
  // JSON lines, changes the count.
  ASSERT_EQ(r.json.size(), DumpTargets().size());
  for (const nlohmann::json& j : r.json) EXPECT_FALSE(j.is_object() && j.contains("error")) << j;
  std::filesystem::remove_all(dir);
}

TEST(CommandLine, TakesTheFormsItAlwaysTookWithTheSameMessages) {
  struct Case {
    std::vector<const char*> args;
    const char* err;  // "" when taken
    // Null for the rejected forms, whose options are not inspected. The lambdas capture nothing,
    // which is what lets them convert to plain function pointers.
    bool (*holds)(const Options&);
  } cases[] = {
      {{"--headless", "--seed", "7"},
       "",
       [](const Options& o) { return o.headless && o.haveSeed && o.seed == 7; }},
      {{"--size", "100x200", "--scene", "2"},
       "",
       [](const Options& o) { return o.width == 100 && o.height == 200 && o.scene == 2; }},
      // A value is the next argument, whatever it looks like.
      {{"--script", "--headless"},
       "",
       [](const Options& o) { return o.script == "--headless" && !o.headless; }},
      {{"--script", "-"}, "", [](const Options& o) { return o.script == "-"; }},
      {{"-h"}, "", [](const Options& o) { return o.help; }},
      {{"--now", "2021-03-15T10:00:00"}, "", [](const Options& o) { return o.now == "2021-03-15T10:00:00"; }},
      {{"--seed", "-1"}, "--seed needs a non-negative integer, got \"-1\"", nullptr},
      {{"--seed", "x"}, "--seed needs a non-negative integer, got \"x\"", nullptr},
      {{"--scene", "3"}, "--scene needs 0, 1 or 2, got \"3\"", nullptr},
      {{"--size", "100x200x"}, "--size needs WxH between 64 and 8192, got \"100x200x\"", nullptr},
      {{"--size", "63x200"}, "--size needs WxH between 64 and 8192, got \"63x200\"", nullptr},
      {{"--now", "2021-02-30T00:00:00"},
       "--now needs YYYY-MM-DDTHH:MM:SS, got \"2021-02-30T00:00:00\"",
       nullptr},
      {{"--bogus"}, "unknown option \"--bogus\"", nullptr},
      {{"--seed=5"}, "", [](const Options& o) { return o.haveSeed && o.seed == 5; }},
      {{"--headless", "--seed"}, "--seed needs a value", nullptr},
  };
  for (const Case& c : cases) {
    // The first element stands for the program name, as in a real argv, and ParseArgs is given it
    // in the count.
    std::vector<const char*> argv{"quorbit"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    // Fresh options for each case, so a value set by an earlier one cannot satisfy a later check.
    Options o;
    std::string err;
    const bool ok = ParseArgs(static_cast<int>(argv.size()), argv.data(), o, err);
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(err, c.err);
    // Ties the two results together: success is reported exactly when the message is empty.
    EXPECT_EQ(ok, std::string(c.err).empty());
    if (c.holds) {
      EXPECT_TRUE(c.holds(o));
    }
  }
}

TEST(CommandLine, EveryOptionTheHelpShowsIsTakenAndEveryValueIsRequired) {
  for (const CommandLineOption& opt : CommandLineOptions()) {
    // The alias may be null. Name and alias are both tried because the messages must quote the
    // spelling that was typed.
    for (const char* spelling : {opt.name, opt.alias}) {
      if (!spelling) continue;
      SCOPED_TRACE(spelling);
      // Declared outside the push below because argv keeps a pointer into this string, which must
      // stay alive until ParseArgs returns.
      std::string value = opt.arg ? Sample(opt.arg) : "";
      std::vector<const char*> argv{"quorbit", spelling};
      if (opt.arg) argv.push_back(value.c_str());
      Options o;
      std::string err;
      EXPECT_TRUE(ParseArgs(static_cast<int>(argv.size()), argv.data(), o, err)) << err;
      if (!opt.arg) continue;
      // A value that is absent and one that is present but empty are told apart: the second
      // message adds the empty quotes. The same err string is reused, so ParseArgs must replace
      // its text, not append to it.
      const char* missing[] = {"quorbit", spelling};
      EXPECT_FALSE(ParseArgs(2, missing, o, err));
      EXPECT_EQ(err, std::string(spelling) + " needs a value");
      const char* empty[] = {"quorbit", spelling, ""};
      EXPECT_FALSE(ParseArgs(3, empty, o, err));
      EXPECT_EQ(err, std::string(spelling) + " needs a value, got \"\"");
    }
    // An option without an alias must appear in the usage lines in brackets, for instance
    // "[--seed".
    if (!opt.alias) {
      EXPECT_NE(Usage().find(std::string("[") + opt.name), std::string::npos) << opt.name;
    }
  }
}
