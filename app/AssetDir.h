#pragma once
#include <string>

namespace quorbit {

// Where the game's assets are, first of: the folder `option` names (--assets), the one `env`
// names (QUORBIT_ASSETS; empty counts as unset), the installed one beside the binary
// (<exeDir>/../share/quorbit, as the install lays it out) and the build tree's (<exeDir>/assets).
// A folder is the game's when it holds Scenes/0.json. False with one message, naming the folder
// given or the places looked and how to point at them, when none is.
bool FindAssetDir(const std::string& option, const char* env, const std::string& exeDir, std::string& dir,
                  std::string& err);

// The folder of the running binary (links resolved), "" when the system cannot tell.
std::string ExecutableDir();

}  // namespace quorbit
