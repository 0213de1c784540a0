// Arbitrary bytes as settings.json, read as the game reads it at start-up. Nothing is thrown;
// every value taken has its documented form, and the file counts as read exactly when it is a
// JSON object.
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/BoundedJson.h"
#include "engine/Log.h"
#include "services/Settings.h"

namespace {

// abort raises SIGABRT, which the fuzzer records as a crash together with the input that caused
// it.
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_settings: %s\n", what);
  std::abort();
}

// Empty, or exactly `len` characters that all pass `ok`.
bool Form(const std::string& s, size_t len, int (*ok)(int)) {
  // Empty passes whatever len is, so a setting that holds no value is accepted.
  if (s.empty()) return true;
  if (s.size() != len) return false;
  // The ctype functions are undefined for negative values, so bytes are read unsigned: 0xE9
  // arrives as 233, not -23.
  for (unsigned char c : s)
    if (!ok(c)) return false;
  return true;
}
int LowerHex(int c) {
  return std::isdigit(c) || (c >= 'a' && c <= 'f');
}
int KeyChar(int c) {
  return std::isalnum(c) || c == '_' || c == '-';
}
int UpperOrDigit(int c) {
  return std::isdigit(c) || (c >= 'A' && c <= 'Z');
}
bool NoBlank(const std::string& s) {
  for (unsigned char c : s)
    if (std::isspace(c) || std::iscntrl(c)) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Built once per process. The process id in the name keeps fuzzers running side by side from
  // overwriting each other's file.
  static const std::string path = [] {
    engine::Log::SetStderr(false);
    return (std::filesystem::temp_directory_path() /
            ("fuzz-settings-" + std::to_string(::getpid()) + ".json"))
        .string();
  }();
  const std::string text(reinterpret_cast<const char*>(data), size);
  {
    // The inner scope closes the stream, so all bytes are flushed to the file before LoadFile
    // opens it.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }
  services::Settings s;
  try {
    s = services::Settings::LoadFile(path);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fuzz_settings: thrown: %s\n", e.what());
    std::abort();
  }
  nlohmann::json j;
  // The expected answer comes from the bounded parser plus the object test: "{}" must count as
  // loaded, while "[1]" parses but must not.
  const bool object = engine::ParseBoundedJson(text, j) == engine::JsonRead::Ok && j.is_object();
  Check(s.loaded == object, "read although no JSON object, or not read although one");
  Check(Form(s.adSdkKey, 86, KeyChar), "adSdkKey of the wrong form");
  Check(Form(s.rewardedAdUnitId, 16, LowerHex), "rewardedAdUnitId of the wrong form");
  Check(Form(s.crashReporterAppId, 10, LowerHex), "crashReporterAppId of the wrong form");
  Check(Form(s.attributionApiKey, 32, UpperOrDigit), "attributionApiKey of the wrong form");
  for (const std::string* id :
       {&s.achievement_first_challenge_star, &s.achievement_first_twenty, &s.leaderboard_best_score,
        &s.leaderboard_max_twenty, &s.achievement_on_the_road})
    Check(Form(*id, 18, std::isalnum), "a games-service id of the wrong form");
  for (const std::string* link : {&s.storeWebLink, &s.storeMarketLink, &s.shareLink, &s.supportEmail})
    Check(NoBlank(*link), "a link or address with blanks");
  // No secret reaches the log.
  for (const auto& e : engine::Log::Captured()) {
    // An empty key is skipped because find of an empty string succeeds at position 0, which would
    // fail the check on the first log entry.
    if (!s.adSdkKey.empty()) Check(e.text.find(s.adSdkKey) == std::string::npos, "the ad key was logged");
    if (!s.attributionApiKey.empty())
      Check(e.text.find(s.attributionApiKey) == std::string::npos, "the attribution key was logged");
  }
  // Captured entries outlive a call; left in place they would pile up and be searched again for
  // the next input's keys.
  engine::Log::ClearCapture();
  return 0;
}
