/*
 * Reads the build settings from a JSON file and keeps the result for later calls. LoadFile walks
 * the table kFields, tests each value with the check in its row and copies only those that pass,
 * so a bad entry costs one field and not the whole file. Current calls it when nothing is cached
 * or the assets folder has changed, and Reset drops the cache. Current and Reset share the cached
 * pointer and its folder under one mutex; LoadFile touches neither and takes no lock.
 */
#include "services/Settings.h"

#include <cctype>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "engine/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace services {

namespace {

// The test takes an unsigned char because std::isalnum and its relatives are undefined for most
// negative values, which a plain char can hold for non-ASCII text.
bool AllOf(const std::string& s, size_t len, bool (*ok)(unsigned char)) {
  if (s.size() != len) return false;
  for (unsigned char c : s)
    if (!ok(c)) return false;
  return true;
}
bool SdkKeyChar(unsigned char c) {
  return std::isalnum(c) || c == '_' || c == '-';
}
bool LowerHex(unsigned char c) {
  return std::isdigit(c) || (c >= 'a' && c <= 'f');
}
bool UpperOrDigit(unsigned char c) {
  return std::isdigit(c) || (c >= 'A' && c <= 'Z');
}
bool AlNum(unsigned char c) {
  return std::isalnum(c) != 0;
}

// An empty string fails as well, and IsLink and IsEmail rely on this to reject it.
bool NoBlank(const std::string& s) {
  for (unsigned char c : s)
    if (std::isspace(c) || std::iscntrl(c)) return false;
  return !s.empty();
}
// Asks only for a colon that is not the first character: "market:x" passes, while "x" and ":x"
// fail.
bool IsLink(const std::string& s) {
  return NoBlank(s) && s.find(':') != std::string::npos && s[0] != ':';
}
// Needs exactly one @ with something on both sides: "a@b" passes, while "@b", "a@" and "a@b@c"
// fail.
bool IsEmail(const std::string& s) {
  auto at = s.find('@');
  return NoBlank(s) && at != std::string::npos && at > 0 && at + 1 < s.size() &&
         s.find('@', at + 1) == std::string::npos;
}

struct Field {
  const char* group;  // nullptr = top level
  const char* key;
  // A pointer to member lets one loop fill the right string of whichever Settings object it is
  // building.
  std::string Settings::*member;
  bool (*valid)(const std::string&);
  bool secret;
};

// A setting is read only if it has a row here; the member alone would stay empty.
const Field kFields[] = {
    {nullptr, "storeWebLink", &Settings::storeWebLink, IsLink, false},
    {nullptr, "storeMarketLink", &Settings::storeMarketLink, IsLink, false},
    {nullptr, "supportEmail", &Settings::supportEmail, IsEmail, false},
    {nullptr, "shareLink", &Settings::shareLink, IsLink, false},
    {nullptr, "adSdkKey", &Settings::adSdkKey, [](const std::string& s) { return AllOf(s, 86, SdkKeyChar); },
     true},
    {nullptr, "rewardedAdUnitId", &Settings::rewardedAdUnitId,
     [](const std::string& s) { return AllOf(s, 16, LowerHex); }, false},
    {nullptr, "crashReporterAppId", &Settings::crashReporterAppId,
     [](const std::string& s) { return AllOf(s, 10, LowerHex); }, false},
    {nullptr, "attributionApiKey", &Settings::attributionApiKey,
     [](const std::string& s) { return AllOf(s, 32, UpperOrDigit); }, true},
    {"gpgsIds", "achievement_first_challenge_star", &Settings::achievement_first_challenge_star,
     [](const std::string& s) { return AllOf(s, 18, AlNum); }, false},
    {"gpgsIds", "achievement_first_twenty", &Settings::achievement_first_twenty,
     [](const std::string& s) { return AllOf(s, 18, AlNum); }, false},
    {"gpgsIds", "leaderboard_best_score", &Settings::leaderboard_best_score,
     [](const std::string& s) { return AllOf(s, 18, AlNum); }, false},
    {"gpgsIds", "leaderboard_max_twenty", &Settings::leaderboard_max_twenty,
     [](const std::string& s) { return AllOf(s, 18, AlNum); }, false},
    {"gpgsIds", "achievement_on_the_road", &Settings::achievement_on_the_road,
     [](const std::string& s) { return AllOf(s, 18, AlNum); }, false},
};

std::string FieldName(const Field& f) {
  return f.group ? std::string(f.group) + "." + f.key : f.key;
}

}  // namespace

Settings Settings::LoadFile(const std::string& path) {
  Settings s;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    engine::Log::Error("settings: cannot read " + path + "; every build setting is empty");
    return s;
  }
  std::stringstream buf;
  buf << in.rdbuf();
  nlohmann::json j;
  if (engine::ParseBoundedJson(buf.str(), j) != engine::JsonRead::Ok || !j.is_object()) {
    engine::Log::Error("settings: " + path + " is not a JSON object; every build setting is empty");
    return s;
  }
  // Set before the fields are checked, so it promises a parsed object and not that every field has
  // a value.
  s.loaded = true;
  for (const Field& f : kFields) {
    const nlohmann::json* scope = &j;
    if (f.group) {
      auto g = j.find(f.group);
      // A group that is absent or not an object leaves no scope, and each of its fields is then
      // reported as missing.
      scope = (g != j.end() && g->is_object()) ? &*g : nullptr;
    }
    const std::string name = FieldName(f);
    const nlohmann::json* value = nullptr;
    if (scope) {
      auto it = scope->find(f.key);
      if (it != scope->end()) value = &*it;
    }
    if (!value) {
      engine::Log::Warning("settings: " + name + " is missing");
      continue;
    }
    // The type test must come first, since get<std::string>() throws on a JSON value that is not a
    // string.
    if (!value->is_string() || !f.valid(value->get<std::string>())) {
      // The value is not echoed: it may be a secret, or a secret pasted into the wrong field.
      engine::Log::Warning("settings: " + name + " has the wrong form and is left empty");
      continue;
    }
    s.*f.member = value->get<std::string>();
  }
  engine::Log::Info("settings: read " + path + " (ad SDK key " + (s.adSdkKey.empty() ? "missing" : "set") +
                    ", attribution key " + (s.attributionApiKey.empty() ? "missing" : "set") + ")");
  return s;
}

namespace {
std::mutex gMutex;
// References handed out stay valid for the process: entries are never freed, only retired.
std::vector<std::unique_ptr<Settings>> gRead;
Settings* gCurrent = nullptr;
std::string gCurrentDir;
}  // namespace

const Settings& Settings::Current() {
  std::lock_guard<std::mutex> lock(gMutex);
  std::string dir = engine::Engine::HasCurrent() ? engine::Engine::Current().resources.AssetsDir() : "";
  // Only the latest folder is cached: going from folder A to B and back to A reads the file of A
  // twice.
  if (!gCurrent || dir != gCurrentDir) {
    gCurrentDir = dir;
    if (dir.empty()) {
      engine::Log::Error("settings: no assets folder is set; every build setting is empty");
      // The empty result is cached like a real one, so the error is logged once and not at every
      // lookup.
      gRead.push_back(std::make_unique<Settings>());
    } else {
      gRead.push_back(std::make_unique<Settings>(LoadFile(dir + "/settings.json")));
    }
    gCurrent = gRead.back().get();
  }
  return *gCurrent;
}

void Settings::Reset() {
  std::lock_guard<std::mutex> lock(gMutex);
  // The object itself stays in gRead, so callers holding a reference keep seeing the old values
  // until they call Current again.
  gCurrent = nullptr;
  gCurrentDir.clear();
}

}  // namespace services
