#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "challenges/GameTarget.h"
#include "player/PlayerData.h"

namespace engine {
class SaveStore;
}

namespace player {

// Owns the one player record; loads it from the save store at start-up and writes it back at
// the save points (background, quit, a new best, the rate prompt).
class PlayerManager {
 public:
  PlayerManager() = default;
  PlayerManager(const PlayerManager&) = delete;
  PlayerManager& operator=(const PlayerManager&) = delete;

  // Opened automatically during this run; never saved.
  bool hasShownDailyChallengeGuidePanel = false;

  PlayerData* GetPlayerData() { return &playerData; }
  const PlayerData* GetPlayerData() const { return &playerData; }

  void Init();
  // Loads the stored record into the existing one; without an entry the defaults stand.
  void ReadData();
  // Writes the whole record under the save key. False when there is no store or it failed.
  bool SaveData();
  // Whether the stored record (as last read or written) says a round is in progress.
  bool StoredRoundInProgress() const { return mStoredInGaming; }
  void AddRateShowTimes();
  void SetGameTarget(const challenges::GameTarget& target);
  void SetDailyChallengeStatus();
  void SetNormalGameStatus();

  // The store used; by default the engine's. Tests may point it elsewhere.
  void SetStore(engine::SaveStore* store) { mStore = store; }
  engine::SaveStore* Store() const;

  // Driver support: `player set FIELD VALUE` (VALUE is JSON text; a bare word is a string) and
  // `dump player` (the record exactly as it is stored).
  bool SetField(const std::string& field, const std::string& valueText, std::string* error);
  nlohmann::ordered_json Dump() const { return playerData.ToJson(); }

  static constexpr const char* SaveKey() { return PLAYER_DATA_SAVE; }

 private:
  static constexpr const char* PLAYER_DATA_SAVE = "player_data_save";
  PlayerData playerData;
  engine::SaveStore* mStore = nullptr;
  bool mStoredInGaming = false;
};

}  // namespace player
