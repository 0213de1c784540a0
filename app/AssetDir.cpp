#include "app/AssetDir.h"

#include <SDL.h>

#include <filesystem>
#include <system_error>

// The install's data folder as seen from its binary folder; CMake works it out from the
// install directories, so a moved prefix keeps working.
#ifndef QUORBIT_INSTALLED_ASSETS
#define QUORBIT_INSTALLED_ASSETS "../share/quorbit"
#endif

namespace quorbit {

namespace {

bool HoldsGame(const std::filesystem::path& dir) {
  std::error_code ec;
  return std::filesystem::is_regular_file(dir / "Scenes" / "0.json", ec);
}

}  // namespace

bool FindAssetDir(const std::string& option, const char* env, const std::string& exeDir, std::string& dir,
                  std::string& err) {
  // A folder named on purpose is not passed over for another: the player asked for that one.
  auto given = [&](const std::string& path, const char* by) {
    if (HoldsGame(path)) return dir = path, true;
    err = "no game assets in " + path + " (given by " + by + "): it holds no Scenes/0.json";
    return false;
  };
  if (!option.empty()) return given(option, "--assets");
  if (env && *env) return given(env, "QUORBIT_ASSETS");

  const char* hint = "; pass --assets DIR or set QUORBIT_ASSETS to the folder that holds Scenes/0.json";
  if (exeDir.empty()) {
    err = std::string("cannot find the game's assets: the system does not say where quorbit is") + hint;
    return false;
  }
  const std::filesystem::path base(exeDir);
  const std::string places[] = {(base / QUORBIT_INSTALLED_ASSETS).lexically_normal().string(),
                                (base / "assets").lexically_normal().string()};
  for (const std::string& p : places)
    if (HoldsGame(p)) return dir = p, true;
  err = "cannot find the game's assets: looked in " + places[0] + " and " + places[1] + hint;
  return false;
}

std::string ExecutableDir() {
  char* base = SDL_GetBasePath();
  if (!base) return "";
  std::string dir = base;
  SDL_free(base);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

}  // namespace quorbit
