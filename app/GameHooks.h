#pragma once
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorbit {

// What the script driver asks of the game. An empty hook means the game has nothing to act on
// yet; the driver then reports the command as unavailable.
struct GameHooks {
  using Dump = std::function<nlohmann::json()>;
  // Returns an empty string on success, else the reason.
  using Act = std::function<std::string(const std::vector<std::string>& args)>;

  Dump dumpBoard, dumpPlayer, dumpChallenges, dumpEvents, dumpAudio, dumpNative;
  // Fills "state", "changing", "panels", "paused" of `dump scene`.
  std::function<void(nlohmann::json&)> describeScene;
  Act board;      // clear | put CELL N | link A B
  Act playerSet;  // FIELD VALUE
  Act ads;        // MODE
};

// Registers the game's components and fills the hooks (app/GameSetup.cpp).
void SetUpGame(GameHooks& hooks);

}  // namespace quorbit
