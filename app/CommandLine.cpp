#include "app/CommandLine.h"

#include <cstdio>

#include "app/Commands.h"
#include "app/Script.h"
#include "engine/Clock.h"

namespace quorbit {

namespace {

bool TakeSeed(Options& o, const std::string& v, std::string& err) {
  long long s;
  // Reading into a signed number lets "-5" be seen as negative and refused; converted straight to
  // unsigned it would become a huge seed. The comma expression stores the message and then yields
  // false.
  if (!ParseInt(v, s) || s < 0) return err = "--seed needs a non-negative integer, got \"" + v + "\"", false;
  o.haveSeed = true;
  o.seed = static_cast<unsigned long long>(s);
  return true;
}

bool TakeNow(Options& o, const std::string& v, std::string& err) {
  o.now = v;
  engine::LocalDateTime t;
  // The parse here is a check and `t` is dropped. The text itself is kept, and StartSession parses
  // it again to set the clock.
  if (!engine::Clock::Parse(o.now, t))
    return err = "--now needs YYYY-MM-DDTHH:MM:SS, got \"" + o.now + "\"", false;
  return true;
}

bool TakeScene(Options& o, const std::string& v, std::string& err) {
  long long s;
  // Scene 0 is accepted but acts like the default, because StartSession loads an extra scene just
  // for values above 0.
  if (!ParseInt(v, s) || s < 0 || s > 2) return err = "--scene needs 0, 1 or 2, got \"" + v + "\"", false;
  o.scene = static_cast<int>(s);
  return true;
}

bool TakeSize(Options& o, const std::string& v, std::string& err) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  if (std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 64 || h < 64 ||
      w > 8192 || h > 8192)
    return err = "--size needs WxH between 64 and 8192, got \"" + v + "\"", false;
  o.width = w;
  o.height = h;
  o.sizeGiven = true;
  return true;
}

}  // namespace

const std::vector<CommandLineOption>& CommandLineOptions() {
  static const std::vector<CommandLineOption> options = {
      {"--headless", nullptr, nullptr, "no window and no audio device; frames go to a software surface",
       [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
      {"--script", nullptr, "FILE|-", "run the script FILE (- reads standard input), then end",
       [](Options& o, const std::string& v, std::string&) { return o.script = v, true; }},
      {"--record", nullptr, "FILE", "write the session as a script that --script replays",
       [](Options& o, const std::string& v, std::string&) { return o.record = v, true; }},
      {"--data-dir", nullptr, "DIR", "where the save and the event files live (default: the per-user folder)",
       [](Options& o, const std::string& v, std::string&) { return o.dataDir = v, true; }},
      {"--seed", nullptr, "N", "seed the random generator", TakeSeed},
      {"--now", nullptr, "YYYY-MM-DDTHH:MM:SS", "start the local clock here; it then follows game time",
       TakeNow},
      {"--scene", nullptr, "N", "start in scene N right after the root's start-up", TakeScene},
      {"--size", nullptr, "WxH", "the window size in pixels (64 to 8192 each; default: fits the screen)",
       TakeSize},
      {"--font", nullptr, "PATH", "the font file to draw text with",
       [](Options& o, const std::string& v, std::string&) { return o.font = v, true; }},
      {"--assets", nullptr, "DIR", "the folder of the game's assets",
       [](Options& o, const std::string& v, std::string&) { return o.assets = v, true; }},
      {"--quiet", "-q", nullptr, "print only errors on standard error",
       [](Options& o, const std::string&, std::string&) {
         o.verbosity = Options::Verbosity::Quiet;
         return true;
       }},
      {"--verbose", "-v", nullptr,
       "print every log line on standard error (a window run prints warnings and errors only)",
       [](Options& o, const std::string&, std::string&) {
         o.verbosity = Options::Verbosity::Verbose;
         return true;
       }},
      {"--version", nullptr, nullptr, "print the version and stop",
       [](Options& o, const std::string&, std::string&) { return o.version = true; }},
      {"--help", "-h", nullptr, "print this help and stop",
       [](Options& o, const std::string&, std::string&) { return o.help = true; }},
  };
  return options;
}

const std::string& Usage() {
  static const std::string usage = [] {
    const std::string head = "usage: quorbit";
    std::string out, line = head, shortFlags;
    for (const CommandLineOption& opt : CommandLineOptions()) {
      // Flags with a one-letter alias and no value are gathered into a single bracket at the end
      // of the usage and leave out their long names there; HelpText still lists both spellings.
      if (opt.alias && !opt.arg && std::string(opt.alias).size() == 2) {
        shortFlags += opt.alias + 1;  // -h, -q, -v go together as [-hqv]
        continue;
      }
      std::string item = std::string(" [") + opt.name + (opt.arg ? std::string(" ") + opt.arg : "") + "]";
      // An item moves whole to a new line when it would push the current one past 110 characters.
      // Each item begins with a space, so after the 14 blanks that stand in for "usage: quorbit"
      // it lines up with the items above.
      if (line.size() + item.size() > 110) {
        out += line + "\n";
        line = std::string(head.size(), ' ');
      }
      line += item;
    }
    if (!shortFlags.empty()) line += " [-" + shortFlags + "]";
    return out + line + "\n";
  }();
  return usage;
}

std::string HelpText() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const CommandLineOption& opt : CommandLineOptions()) {
    std::string left = opt.name;
    if (opt.alias) left += std::string(", ") + opt.alias;
    if (opt.arg) left += std::string(" ") + opt.arg;
    rows.emplace_back(std::move(left), opt.help);
  }
  return Usage() + "\noptions:\n" + HelpColumns(rows) +
         "A value follows its option as the next argument or after \"=\" (--seed 5, --seed=5).\n"
         "\"--\" ends the options; quorbit takes no other arguments.\n" +
         "\nscript commands (one a line; blank lines and lines starting with # are skipped):\n" +
         CommandHelp();
}

const CommandLineOption* FindOption(const std::string& arg) {
  for (const CommandLineOption& opt : CommandLineOptions())
    if (arg == opt.name || (opt.alias && arg == opt.alias)) return &opt;
  return nullptr;
}

bool ParseArgs(int argc, const char* const* argv, Options& o, std::string& err) {
  auto operand = [&err](const std::string& a) {
    err = "unexpected argument \"" + a + "\": quorbit takes no operands";
    return false;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i] ? argv[i] : "";
    if (a == "--") {
      if (i + 1 < argc) return operand(argv[i + 1] ? argv[i + 1] : "");
      break;
    }
    if (a.size() < 2 || a[0] != '-') return operand(a);
    // -qv: short flags written together, as the usage line shows them.
    if (a.size() > 2 && a[1] != '-') {
      bool allFlags = true;
      for (size_t k = 1; k < a.size() && allFlags; ++k) {
        const CommandLineOption* f = FindOption(std::string("-") + a[k]);
        allFlags = f && !f->arg;
      }
      if (allFlags) {
        for (size_t k = 1; k < a.size(); ++k)
          if (!FindOption(std::string("-") + a[k])->take(o, "", err)) return false;
        continue;
      }
    }
    // --name=value: only long names; a short one keeps its whole spelling.
    const size_t eq = a.rfind("--", 0) == 0 ? a.find('=') : std::string::npos;
    const std::string name = a.substr(0, eq);
    const CommandLineOption* opt = FindOption(name);
    if (!opt) return err = "unknown option \"" + a + "\"", false;
    std::string v;
    if (eq != std::string::npos) {
      v = a.substr(eq + 1);
      if (!opt->arg) return err = name + " takes no value, got \"" + v + "\"", false;
    } else if (opt->arg) {
      if (i + 1 >= argc || !argv[i + 1]) return err = a + " needs a value", false;
      v = argv[++i];
    }
    // An empty name would quietly mean "none": the real data folder, the game without a script.
    if (opt->arg && v.empty()) return err = name + " needs a value, got \"\"", false;
    if (!opt->take(o, v, err)) return false;
  }
  return true;
}

}  // namespace quorbit
