#pragma once
#include <string>
#include <vector>

namespace quorbit {

// The command line of the game (see the README): what to run and where its files are.
struct Options {
  bool headless = false;
  std::string script;  // "" none, "-" stdin
  std::string record;  // "" none: the file the session is written to as a script
  std::string dataDir;
  bool haveSeed = false;
  unsigned long long seed = 0;
  std::string now;
  int scene = -1;
  int width = 540, height = 960;
  bool sizeGiven = false;  // --size: the window takes it instead of fitting the screen
  // A window run of the desktop game keeps the window's place in the data folder.
  bool rememberWindow = false;
  std::string font;
  std::string assets;
  bool help = false;     // --help: print the usage and stop
  bool version = false;  // --version: print the version and stop
  // What standard error shows: -q errors only, -v everything; the last one given counts.
  enum class Verbosity { Default, Quiet, Verbose } verbosity = Verbosity::Default;
};

// One command-line option. Parsing, the usage line and `--help` read these rows: a new option
// is one row in app/CommandLine.cpp plus its field above.
struct CommandLineOption {
  const char* name;   // "--seed"
  const char* alias;  // another spelling ("-h"), or null
  const char* arg;    // the value's name in the help, or null for an option without a value
  const char* help;
  // Takes the value (never empty; "" for an option without one); false with a message.
  bool (*take)(Options& o, const std::string& value, std::string& err);
};

const std::vector<CommandLineOption>& CommandLineOptions();

// The usage lines printed after a command-line error.
const std::string& Usage();
// All of `quorbit --help`: the usage, the options and the script commands.
std::string HelpText();

// Parses argv[1..argc-1] into `o`; false with a message on anything it cannot take. A value is
// the next argument or follows "=" (--seed=5); "--" ends the options, and as the game takes no
// operands anything after it is an error too. Touches no file: whether the named files and
// folders are usable is for the caller to find out.
bool ParseArgs(int argc, const char* const* argv, Options& o, std::string& err);

}  // namespace quorbit
