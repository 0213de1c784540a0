#pragma once

namespace quorbit {
// The whole program: parses the command line, runs the game or a script, returns the exit status.
int RunApp(int argc, char** argv);
}  // namespace quorbit
