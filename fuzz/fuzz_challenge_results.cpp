// Arbitrary bytes as the stored challenge results ("dc.save"), read as the game reads them at
// start-up. Every day that can be read on its own is kept, and survives the next win; whatever
// could not be read is kept aside byte for byte; `dump challenges` gives a value that prints.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "challenges/DailyChallengeManager.h"
#include "challenges/DailyChallengeStruct.h"
#include "challenges/GameTarget.h"
#include "engine/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"

namespace {

using challenges::DailyChallengeManager;
using challenges::DailyChallengeStruct;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_challenge_results: %s\n", what);
  std::abort();
}

struct World {
  engine::Engine eng;
  std::unique_ptr<engine::SaveStore> store;
  World() {
    engine::Log::SetStderr(false);
    std::string err;
    store = engine::SaveStore::Open(":memory:", &err);
    Check(store != nullptr, "cannot open the store");
    eng.SetSaveStore(store.get());
  }
};

World& TheWorld() {
  static World* w = new World();  // kept for the whole run
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  const std::string key = DailyChallengeManager::SAVE_KEY;
  const std::string backup = key + ".unreadable";
  const std::string value(reinterpret_cast<const char*>(data), size);
  for (const std::string& k : {key, backup, backup + ".2"}) Check(w.store->Remove(k), "remove failed");
  Check(w.store->Save(key, value), "save failed");

  DailyChallengeManager* dc = DailyChallengeManager::Instance();
  dc->ResetForNewRun();
  dc->Load();

  // What the game must have kept: each day that reads on its own.
  nlohmann::json parsed;
  const bool json = engine::ParseBoundedJson(value, parsed) == engine::JsonRead::Ok;
  bool whole = json && parsed.is_object();
  size_t readable = 0;
  if (whole) {
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
      DailyChallengeStruct day;
      if (!DailyChallengeStruct::FromJson(it.value(), day, nullptr)) {
        whole = false;
        continue;
      }
      ++readable;
      const DailyChallengeStruct* got = dc->GetDailyChallengeStruct(it.key());
      Check(got && *got == day, "a readable day was not kept as stored");
    }
  }
  Check(dc->Data().size() == readable, "days appeared that were not stored");
  if (!whole) Check(w.store->Load(backup) == value, "what could not be read was not kept aside as read");
  Check(!w.store->Exists(backup + ".2"), "kept aside twice");

  const nlohmann::json dumped = dc->DumpChallenges();
  (void)dumped.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

  // A win keeps every day there was and adds its own.
  const auto before = dc->Data();
  challenges::GameTarget t;
  t.dateKey = "20210315";
  t.index = 8;
  dc->HandleChallengeWin(t);
  for (const auto& [k, day] : before) {
    const DailyChallengeStruct* got = dc->GetDailyChallengeStruct(k);
    Check(got != nullptr, "a win dropped a day");
    if (k != t.dateKey) Check(*got == day, "a win changed another day");
  }
  Check(dc->IsCompleted(NexmoorFramework::TimeTool::Date(2021, 3, 15)), "the win was not recorded");
  // Written whole: the next start reads the same results and makes no new copy.
  const auto after = dc->Data();
  dc->ResetForNewRun();
  dc->Load();
  Check(dc->Data() == after, "the written results read back different");
  if (!whole) Check(w.store->Load(backup) == value, "the copy changed");
  Check(!w.store->Exists(backup + ".2"), "a readable value was kept aside");
  dc->ResetForNewRun();
  engine::Log::ClearCapture();
  return 0;
}
