/*
 * Moves the player record between memory and the save store. Reading goes from the store through
 * PlayerData::LoadFromJson, and saving writes the whole record as one JSON text. mStoredInGaming
 * follows isInGaming as last loaded or successfully saved. The status setters change memory only,
 * so their caller has to call SaveData.
 */
#include "player/PlayerManager.h"

#include "engine/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"

namespace player {

// Looked up on each call, so an engine created later is found; a store set here goes first.
engine::SaveStore* PlayerManager::Store() const {
  if (mStore) return mStore;
  if (engine::Engine::HasCurrent()) return engine::Engine::Current().Store();
  return nullptr;
}

void PlayerManager::Init() {
  ReadData();
}

void PlayerManager::ReadData() {
  engine::SaveStore* store = Store();
  if (!store) {
    engine::Log::Warning("PlayerManager: no save store; the player record keeps its defaults");
    return;
  }
  nlohmann::json value;
  switch (store->LoadJson(PLAYER_DATA_SAVE, value)) {
    case engine::SaveStore::Read::Missing:
    case engine::SaveStore::Read::Unreadable:  // kept under a backup key by the store
      return;
    case engine::SaveStore::Read::Ok:
      break;
  }
  if (!value.is_object()) {
    // Parses, but is no record: keep it aside, as it was read, before a later save replaces it.
    const std::string backup = store->KeepAside(PLAYER_DATA_SAVE);
    engine::Log::Warning(
        std::string("PlayerManager: the value under \"") + PLAYER_DATA_SAVE + "\" is not a record; " +
        (backup.empty() ? std::string("no copy of it could be made") : "kept it under \"" + backup + "\"") +
        ", defaults stand");
    return;
  }
  playerData.LoadFromJson(value, std::string("player record \"") + PLAYER_DATA_SAVE + "\"");
  mStoredInGaming = playerData.isInGaming;
}

bool PlayerManager::SaveData() {
  engine::SaveStore* store = Store();
  if (!store) {
    engine::Log::Warning("PlayerManager: no save store; the player record was not saved");
    return false;
  }
  // A failed save returns before mStoredInGaming changes, so the flag still matches the last good
  // save.
  if (!store->Save(PLAYER_DATA_SAVE, playerData.ToJson().dump())) return false;
  mStoredInGaming = playerData.isInGaming;
  return true;
}

void PlayerManager::AddRateShowTimes() {
  playerData.rateShowTimes += 1;
  playerData.rateLastShowRoundCount = playerData.userRoundCount;
  SaveData();
}

void PlayerManager::SetGameTarget(const challenges::GameTarget& target) {
  playerData.curGameTarget = target;
  SetDailyChallengeStatus();
}

// Clearing isInGaming also makes ToJson store the live count instead of the snapshot.
void PlayerManager::SetDailyChallengeStatus() {
  playerData.isInGaming = false;
  playerData.isInChallenge = true;
}

void PlayerManager::SetNormalGameStatus() {
  playerData.isInGaming = false;
  playerData.isInChallenge = false;
}

bool PlayerManager::SetField(const std::string& field, const std::string& valueText, std::string* error) {
  std::string firstError;
  nlohmann::json value;
  // JSON goes first, so 12 sets a number. For dateKey, 20260101 parses as an integer, is refused,
  // and succeeds below as text.
  if (engine::ParseBoundedJson(valueText, value) == engine::JsonRead::Ok) {
    if (playerData.SetField(field, value, &firstError)) return true;
  }
  // A bare word is text: `player set curGameTarget.dateKey 20260101`, a date-time.
  std::string textError;
  if (playerData.SetField(field, nlohmann::json(valueText), &textError)) return true;
  // The first error is empty when the text did not parse.
  if (error) *error = firstError.empty() ? textError : firstError;
  return false;
}

}  // namespace player
