/*
 * Keeps the daily challenge results in a map by date key and moves them between memory and the
 * save store. Load takes over the days it can read and, when something could not be read, tries to
 * copy the raw value to a backup key. mStoredValueUnsafe ties Load to Save: while it is set, Save
 * tries the copy again and refuses to write if that fails. The lookup methods return pointers into
 * the map, which stay valid until Load or ResetForNewRun replaces or clears it.
 */
#include "challenges/DailyChallengeManager.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>
#include <vector>

#include "challenges/GameTargetManager.h"
#include "engine/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"

namespace challenges {

namespace {

using NexmoorFramework::TimeTool;

// Far more copies of one key than a player could ever make; stops a runaway search.
constexpr int kMaxBackups = 10000;

// The first copy has no number: 1 gives "dc.save.unreadable" and 2 gives "dc.save.unreadable.2".
std::string BackupKey(int n) {
  std::string key = std::string(DailyChallengeManager::SAVE_KEY) + ".unreadable";
  if (n > 1) key += "." + std::to_string(n);
  return key;
}

// Reads the table day by day: a day that cannot be read is named in `bad` and left out, the
// others are kept. False only when the value is no table of days at all.
bool ReadResults(const nlohmann::json& value, std::map<std::string, DailyChallengeStruct>& out,
                 std::vector<std::string>& bad) {
  if (!value.is_object()) return false;
  for (auto it = value.begin(); it != value.end(); ++it) {
    DailyChallengeStruct day;
    std::string reason;
    if (DailyChallengeStruct::FromJson(it.value(), day, &reason))
      out.emplace(it.key(), std::move(day));
    else
      bad.push_back("day \"" + it.key().substr(0, 40) + "\": " + reason);
  }
  return true;
}

// The first few reasons, so that a value of thousands of broken days gives a short warning.
std::string Summary(const std::vector<std::string>& bad) {
  // Seven broken days give five reasons followed by "; and 2 more".
  constexpr size_t kShown = 5;
  std::string s;
  for (size_t i = 0; i < bad.size() && i < kShown; ++i) s += (i ? "; " : "") + bad[i];
  if (bad.size() > kShown) s += "; and " + std::to_string(bad.size() - kShown) + " more";
  return s;
}

}  // namespace

void DailyChallengeManager::Init() {
  Singleton::Init();
  GameTargetManager::Instance()->Init();
  Load();
}

engine::SaveStore* DailyChallengeManager::Store() const {
  return engine::Engine::HasCurrent() ? engine::Engine::Current().Store() : nullptr;
}

void DailyChallengeManager::Load() {
  engine::SaveStore* store = Store();
  if (!store) {
    engine::Log::Warning("DailyChallengeManager: no save store; the results were not read");
    return;
  }
  nlohmann::json value;
  std::map<std::string, DailyChallengeStruct> read;
  std::vector<std::string> bad;
  std::string why;
  switch (store->LoadJson(SAVE_KEY, value)) {
    case engine::SaveStore::Read::Missing:
      // With nothing stored, the results in memory and the unsafe flag stay as they are.
      return;
    case engine::SaveStore::Read::Unreadable:
      why = "it is not JSON or could not be read";
      break;
    case engine::SaveStore::Read::Ok:
      if (!ReadResults(value, read, bad)) {
        why = "it is not a table of days";
        break;
      }
      // Replaces the results even when some days were bad; the steps after the switch then only
      // have to rescue the raw value.
      mDCData = std::move(read);
      if (bad.empty()) {
        mStoredValueUnsafe = false;
        return;
      }
      why = "some days cannot be read: " + Summary(bad);
      break;
  }
  // Whatever could not be read stays in the copy; the days that could be read are kept.
  if (bad.empty()) mDCData.clear();
  // Set before the copy is attempted, because KeepStoredValueAside clears it as soon as the bytes
  // are held under a backup key.
  mStoredValueUnsafe = true;
  std::string kept = KeepStoredValueAside(*store);
  engine::Log::Warning(std::string("DailyChallengeManager: the results under \"") + SAVE_KEY +
                       "\" cannot all be read (" + why + "); " +
                       (kept.empty() ? std::string("no copy could be made, they will not be overwritten")
                                     : "the stored value is kept under \"" + kept + "\"") +
                       (bad.empty() ? ", the results start empty"
                                    : ", the " + std::to_string(mDCData.size()) + " readable days are kept"));
}

// Walks the backup keys from 1 upwards until one already holds the same bytes or a free one takes
// them. Works on the raw text, not on parsed JSON, so damaged values are kept byte for byte. An
// empty result with the flag still set means that the stored value must not be overwritten.
std::string DailyChallengeManager::KeepStoredValueAside(engine::SaveStore& store) {
  std::optional<std::string> raw = store.Load(SAVE_KEY);
  if (!raw) {
    if (!store.Exists(SAVE_KEY)) mStoredValueUnsafe = false;  // nothing left to lose
    return "";
  }
  for (int n = 1; n <= kMaxBackups; ++n) {
    std::string key = BackupKey(n);
    std::optional<std::string> held = store.Load(key);
    if (held) {
      // An identical copy is reused, so loading the same damaged value at every start does not
      // pile up backups; a different one is left alone and the next key is tried.
      if (*held != *raw) continue;
    } else {
      // The key exists but could not be loaded: it may hold an earlier copy, so it is skipped
      // rather than overwritten.
      if (store.Exists(key)) continue;
      if (!store.Save(key, *raw)) return "";
    }
    mStoredValueUnsafe = false;
    return key;
  }
  return "";
}

bool DailyChallengeManager::Save() {
  engine::SaveStore* store = Store();
  if (!store) {
    engine::Log::Warning("DailyChallengeManager: no save store; the results were not saved");
    return false;
  }
  if (mStoredValueUnsafe) {
    // A second chance for a copy that failed during Load; the flag, not the returned key, tells
    // whether writing is allowed now.
    KeepStoredValueAside(*store);
    if (mStoredValueUnsafe) {
      engine::Log::Error(std::string("DailyChallengeManager: the unreadable value under \"") + SAVE_KEY +
                         "\" could not be copied aside; the results were not saved over it");
      return false;
    }
  }
  // Writes the whole table, so days that Load could not read are from now on found only in the
  // backup.
  return store->SaveJson(SAVE_KEY, ToJson());
}

std::string DailyChallengeManager::GetDataKey(const Date& date) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%d%02d%02d", static_cast<int>(date.Year), static_cast<int>(date.Month),
                static_cast<int>(date.Day));
  return buf;
}

bool DailyChallengeManager::IsCompleted(const Date& date) const {
  auto it = mDCData.find(GetDataKey(date));
  return it != mDCData.end() && it->second.IsCompleted();
}

DailyChallengeStruct* DailyChallengeManager::GetDailyChallengeStruct(const Date& date) {
  return GetDailyChallengeStruct(GetDataKey(date));
}

// Returns nullptr for a day without a record; it never creates one.
DailyChallengeStruct* DailyChallengeManager::GetDailyChallengeStruct(const std::string& dateKey) {
  auto it = mDCData.find(dateKey);
  return it == mDCData.end() ? nullptr : &it->second;
}

DailyChallengeStruct* DailyChallengeManager::AddDailyChallenge(const Date& date,
                                                               DailyChallengeStruct dcData) {
  return AddDailyChallenge(GetDataKey(date), std::move(dcData));
}

DailyChallengeStruct* DailyChallengeManager::AddDailyChallenge(const std::string& dateKey,
                                                               DailyChallengeStruct dcData) {
  // emplace leaves an existing record untouched, so wins already noted for that day are not lost
  // to a fresh, empty one.
  auto [it, added] = mDCData.emplace(dateKey, std::move(dcData));
  if (!added)
    engine::Log::Error("DailyChallengeManager: the results of " + dateKey + " exist already; kept them");
  return &it->second;
}

void DailyChallengeManager::HandleChallengeWin(const GameTarget& target) {
  DailyChallengeStruct* day = GetDailyChallengeStruct(target.dateKey);
  // The first win of a day creates its record; later wins of the same day update the one found.
  if (!day) day = AddDailyChallenge(target.dateKey, DailyChallengeStruct(target.dateKey));
  day->UpdateChallenge(target.index, true);
}

int DailyChallengeManager::GetCompletedNum(int year, int month) const {
  int count = 0;
  for (int day = 1; day <= TimeTool::GetDays(year, month); ++day)
    if (IsCompleted(Date(year, month, day))) ++count;
  return count;
}

nlohmann::json DailyChallengeManager::ToJson() const {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, day] : mDCData) out[key] = day.ToJson();
  return out;
}

nlohmann::json DailyChallengeManager::DumpChallenges() const {
  engine::SaveStore* store = Store();
  if (!store) return nullptr;
  std::optional<std::string> raw = store->Load(SAVE_KEY);
  if (!raw) return nullptr;
  // Text that is not JSON, or nested too deeply to print safely, is shown as the text itself.
  nlohmann::json value;
  // Returning the string wraps it as a JSON string, so a caller can tell damaged text from a
  // missing value, which is null.
  if (engine::ParseBoundedJson(*raw, value) != engine::JsonRead::Ok) return *raw;
  return value;
}

void DailyChallengeManager::ResetForNewRun() {
  mDCData.clear();
  mStoredValueUnsafe = false;
}

}  // namespace challenges
