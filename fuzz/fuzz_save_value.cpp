// Arbitrary bytes as a stored save value: they must come back byte for byte, parse exactly when
// they are JSON of a depth the game reads, and otherwise be kept under the backup key while the
// defaults stand.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/BoundedJson.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"

namespace {

engine::SaveStore& Store() {
  static engine::SaveStore* store = [] {
    engine::Log::SetStderr(false);  // every broken input logs a warning
    std::string error;
    auto s = engine::SaveStore::Open(":memory:", &error);
    if (!s) {
      std::fprintf(stderr, "cannot open the store: %s\n", error.c_str());
      std::abort();
    }
    return s.release();  // kept for the whole run
  }();
  return *store;
}

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_save_value: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Read = engine::SaveStore::Read;
  engine::SaveStore& store = Store();
  const std::string key = "player_data_save";
  const std::string backup = key + ".unreadable";
  const std::string value(reinterpret_cast<const char*>(data), size);

  Check(store.Save(key, value), "save failed");
  Check(store.Load(key) == value, "stored bytes changed");

  nlohmann::json out = "defaults";
  Read read = store.LoadJson(key, out);
  // The store reads JSON as the game does: nesting beyond any value the game writes is refused.
  nlohmann::json expected;
  if (engine::ParseBoundedJson(value, expected) == engine::JsonRead::Ok) {
    Check(read == Read::Ok, "valid JSON reported unreadable");
    Check(out == expected, "the value read differs from the text stored");
    Check(!store.Exists(backup), "backup made of a readable value");
    // What the game writes back reads back the same.
    Check(store.SaveJson("again", out), "writing the parsed value failed");
    nlohmann::json back;
    Check(store.LoadJson("again", back) == Read::Ok, "written value unreadable");
    Check(back == out, "written value changed");
  } else {
    Check(read == Read::Unreadable, "broken value not reported");
    Check(out == "defaults", "defaults replaced by a broken value");
    Check(store.Load(key) == value, "broken value overwritten");
    Check(store.Load(backup) == value, "backup differs from the broken value");
    Check(store.LoadJson(key, out) == Read::Unreadable, "second load differs");
    Check(!store.Exists(backup + ".2"), "identical backup copied twice");
    Check(store.Remove(backup), "remove failed");
  }
  engine::Log::ClearCapture();
  return 0;
}
