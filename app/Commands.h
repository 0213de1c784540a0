#pragma once
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameHooks.h"

namespace quorbit {

class Driver;
struct ScriptLine;

// A bound on one argument, checked when the script is read (and again where it runs).
struct ArgRange {
  int arg = -1;  // which argument; -1: none
  double lo = 0, hi = 0;
  const char* what = "";  // "<what> must be between <lo> and <hi><unit>"
  const char* unit = "";
  bool asFloat = false;  // compared as the float the driver keeps
};

// One script command. Checking a script, running it and `quorbit --help` all read these rows:
// a new command is one row here plus its check and action in app/Commands.cpp.
struct Command {
  const char* name = "";
  // The arguments as `--help` shows them ([X] may be left out, X... repeats); null: the choices,
  // joined by |.
  const char* args = nullptr;
  const char* help = "";
  int minArgs = 0, maxArgs = 0;
  const char* kinds = "s";  // per argument: n = number, i = integer, s = word; the last letter repeats
  ArgRange range{};
  // The argument lists the command takes (words joined by a space; shown by --help and read by
  // its check), or null.
  std::vector<std::string> (*choices)() = nullptr;
  // Checks beyond shape and range that need no game state; `dt` is the frame time in force at
  // this line (earlier `dt` lines set it). Null: none.
  bool (*check)(const Command& c, const ScriptLine& l, float& dt, std::string& err) = nullptr;
  bool (*run)(Driver& d, const ScriptLine& l, std::string& err, bool& quit) = nullptr;
  bool beforeFirstFrame = false;  // at the top of a script, runs before the first frame
  // Says how the run starts (read before the game starts): only at the top of a script.
  bool startOnly = false;
};

const std::vector<Command>& Commands();
const Command* FindCommand(const std::string& name);

// Checks a line against its command's row; `dt` as in Command::check. The message is the one
// the script reader reports.
bool CheckCommand(const ScriptLine& l, float& dt, std::string& err);
// The range check alone, for a line that was built by hand rather than read.
bool CheckRange(const Command& c, const ScriptLine& l, std::string& err);

// What the top of a script says about how the run starts. The start-up already draws random
// numbers, reads the clock and loads the save, so these are taken before the game starts.
struct ScriptStart {
  bool haveSeed = false;
  unsigned long long seed = 0;
  std::string now;            // "" none
  int width = 0, height = 0;  // 0 none
  int scene = -1;             // -1 none
  struct SaveStep {
    bool clear = false;  // remove every key; else put `value` under `key`
    std::string key, value;
  };
  std::vector<SaveStep> save;
  int saveLine = 0;  // the first `save` line, 0 when there is none
};
ScriptStart ReadScriptStart(const std::vector<ScriptLine>& lines);

// What `dump` can print: a hook the game fills, or the driver's own view.
struct DumpTarget {
  const char* name;
  GameHooks::Dump GameHooks::*hook;
  nlohmann::json (*own)(const Driver& d);
};
const std::vector<DumpTarget>& DumpTargets();

// The script commands part of `quorbit --help`, one command a line.
std::string CommandHelp();

// Help rows as two columns: what to type, then what it does (below it when the first is long).
std::string HelpColumns(const std::vector<std::pair<std::string, std::string>>& rows);

}  // namespace quorbit
