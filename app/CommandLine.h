#pragma once
#include <string>

namespace quorbit {

// The command line of the game (see the README): what to run and where its files are.
struct Options {
  bool headless = false;
  std::string script;  // "" none, "-" stdin
  std::string dataDir;
  bool haveSeed = false;
  unsigned long long seed = 0;
  std::string now;
  int scene = -1;
  int width = 540, height = 960;
  std::string font;
  std::string assets;
  bool help = false;  // --help: print the usage and stop
};

extern const char* const kUsage;

// Parses argv[1..argc-1] into `o`; false with a message on anything it cannot take. Touches no
// file: whether the named files and folders are usable is for the caller to find out.
bool ParseArgs(int argc, const char* const* argv, Options& o, std::string& err);

}  // namespace quorbit
