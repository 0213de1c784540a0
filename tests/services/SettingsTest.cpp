/*
 * Tests how the settings are read from JSON: the shipped file, unreadable files, single bad
 * values, missing ids, log content and the cached copy. Most of the cases start from
 * GoodSettings(), change a field or two, and go through LoadJson(), which writes a temporary file
 * and loads it back. Results are judged by the loaded fields together with the captured log, so
 * the capture has to be cleared before the load under test. The last test goes through
 * Settings::Current() instead and depends on the order of root change, reset and read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "services/Settings.h"
#include "tests/common/Files.h"
#include "tests/common/LogText.h"

using services::Settings;
using testkit::CapturedLog;
using testkit::TempFolder;
using testkit::WriteFile;

namespace {

const char* kSdkKey =
    "vRe5K-_ZJfyRqarK3KXk-DSq-f7j9InLb9x1-CCbuQZ2nmuhBluBJmaOR0cCgO1-51v6ZTvxpaZSOPwh_lB8m-";
const char* kAttribution = "D16FX6UJL9R58GZ57LM1V2VPI0UN1R9Z";

// The baseline in which each field has an accepted form. Tests change their own copy, so a field
// that comes back empty can be traced to the change made.
nlohmann::json GoodSettings() {
  return {{"storeWebLink", "https://example.org/app"},
          {"storeMarketLink", "market://details?id=org.example.app"},
          {"supportEmail", "help@example.org"},
          {"shareLink", "https://example.org/app"},
          {"adSdkKey", kSdkKey},
          {"rewardedAdUnitId", "0123456789abcdef"},
          {"crashReporterAppId", "abcdef0123"},
          {"attributionApiKey", kAttribution},
          {"gpgsIds",
           {{"achievement_first_challenge_star", "CgkIlLNx3JRBr0pFIH"},
            {"achievement_first_twenty", "CgkItQcRc4QewVhlk1"},
            {"leaderboard_best_score", "CgkIEBcRhGIL5agym4"},
            {"leaderboard_max_twenty", "CgkIBTw8h45Xb3ca4v"},
            {"achievement_on_the_road", "CgkI1NTOWfBJvWLScZ"}}}};
}

class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Log::ClearCapture(); }
  // Reuses one file name, so a second call in the same test overwrites the first file. The values
  // are returned as a separate object and the cached settings are not involved.
  Settings LoadJson(const nlohmann::json& j) {
    WriteFile(dir / "settings.json", j.dump());
    return Settings::LoadFile(dir / "settings.json");
  }
  TempFolder dir;
};

TEST_F(SettingsTest, ShippedFileHasEveryValueInItsForm) {
  Settings s = Settings::LoadFile(std::string(QUORBIT_SOURCE_DIR) + "/assets/settings.json");
  EXPECT_TRUE(s.loaded);
  for (const std::string* v :
       {&s.storeWebLink, &s.storeMarketLink, &s.supportEmail, &s.shareLink, &s.adSdkKey, &s.rewardedAdUnitId,
        &s.crashReporterAppId, &s.attributionApiKey, &s.achievement_first_challenge_star,
        &s.achievement_first_twenty, &s.leaderboard_best_score, &s.leaderboard_max_twenty,
        &s.achievement_on_the_road})
    EXPECT_FALSE(v->empty());
  // Searching for the bare phrase covers fields that have no check of their own here. A failure
  // prints the whole log, which names the field.
  EXPECT_EQ(CapturedLog().find("missing"), std::string::npos) << CapturedLog();
  EXPECT_EQ(CapturedLog().find("wrong form"), std::string::npos) << CapturedLog();
}

TEST_F(SettingsTest, UnreadableFileGivesEmptyValuesAndOneClearError) {
  struct Case {
    const char* what;
    const char* content;  // nullptr = no file
  };
  // Four ways to fail before a field can be read: no file, JSON cut off after a key, valid JSON
  // that is an array instead of an object, and a file of zero bytes. The last differs from the
  // first, because its content pointer is not null and the file is written.
  for (const Case& c : {Case{"missing", nullptr}, Case{"not JSON", "{\"adSdkKey\": "}, Case{"array", "[1,2]"},
                        Case{"empty", ""}}) {
    SCOPED_TRACE(c.what);
    engine::Log::ClearCapture();
    std::string path = dir / (std::string(c.what) + ".json");
    if (c.content) WriteFile(path, c.content);
    Settings s = Settings::LoadFile(path);
    EXPECT_FALSE(s.loaded);
    EXPECT_TRUE(s.adSdkKey.empty());
    EXPECT_TRUE(s.supportEmail.empty());
    bool error = false;
    // The error must contain the full path, so a general message without the file name does not
    // pass. Other log lines are allowed beside it.
    for (const auto& e : engine::Log::Captured())
      if (e.level == engine::LogLevel::Error && e.text.find(path) != std::string::npos) error = true;
    EXPECT_TRUE(error) << CapturedLog();
  }
}

TEST_F(SettingsTest, ValueOfTheWrongFormIsLeftEmptyTheOthersStay) {
  struct Case {
    const char* key;
    nlohmann::json value;
    std::string Settings::*member;
  };
  // A key may appear more than once, with one broken rule per row: length, character set, letter
  // case, JSON type or emptiness. The member pointer ties the JSON key to the field that must end
  // up empty.
  const Case cases[] = {
      {"adSdkKey", std::string(kSdkKey).substr(1), &Settings::adSdkKey},        // 85 characters
      {"adSdkKey", std::string(kSdkKey).substr(1) + "+", &Settings::adSdkKey},  // a character outside the set
      {"rewardedAdUnitId", "0123456789ABCDEF", &Settings::rewardedAdUnitId},    // upper-case hex
      {"rewardedAdUnitId", "0123456789abcde", &Settings::rewardedAdUnitId},     // 15 digits
      {"crashReporterAppId", "abcdefg123", &Settings::crashReporterAppId},      // not hex
      {"attributionApiKey", "d14ei5boo7x16pj43uc3x4ops9yi2k9h", &Settings::attributionApiKey},  // lower case
      {"supportEmail", "help at example.org", &Settings::supportEmail},
      {"storeWebLink", 42, &Settings::storeWebLink},
      {"shareLink", "", &Settings::shareLink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value.dump());
    engine::Log::ClearCapture();
    nlohmann::json j = GoodSettings();
    // Replaces one good value and leaves the rest, so the file still counts as loaded.
    j[c.key] = c.value;
    Settings s = LoadJson(j);
    EXPECT_TRUE(s.loaded);
    EXPECT_TRUE((s.*c.member).empty());
    // Two fields serve as witnesses that the damage stays local. For a bad adSdkKey both must be
    // filled; for a bad supportEmail that one must be empty while rewardedAdUnitId stays filled.
    EXPECT_EQ(s.rewardedAdUnitId.empty(), std::string(c.key) == "rewardedAdUnitId");
    EXPECT_EQ(s.supportEmail.empty(), std::string(c.key) == "supportEmail");
    EXPECT_NE(CapturedLog().find(std::string(c.key) + " has the wrong form"), std::string::npos)
        << CapturedLog();
  }
}

TEST_F(SettingsTest, MissingGamesServiceIdIsNamedWithItsGroup) {
  nlohmann::json j = GoodSettings();
  // One id is absent and another is present but too short, because the log has to tell "missing"
  // from "wrong form". The untouched leaderboard_best_score shows that the rest of the group is
  // still read.
  j["gpgsIds"].erase("leaderboard_max_twenty");
  j["gpgsIds"]["achievement_first_twenty"] = "short";
  Settings s = LoadJson(j);
  EXPECT_TRUE(s.leaderboard_max_twenty.empty());
  EXPECT_TRUE(s.achievement_first_twenty.empty());
  EXPECT_EQ(s.leaderboard_best_score, "CgkIEBcRhGIL5agym4");
  EXPECT_NE(CapturedLog().find("gpgsIds.leaderboard_max_twenty is missing"), std::string::npos);
  EXPECT_NE(CapturedLog().find("gpgsIds.achievement_first_twenty has the wrong form"), std::string::npos);
}

TEST_F(SettingsTest, SecretsNeverReachTheLog) {
  // Good secrets, secrets in the wrong field and broken secrets: the log names fields, not values.
  nlohmann::json good = GoodSettings();
  nlohmann::json swapped = GoodSettings();
  // A secret pasted into a public field is the harder case: a message quoting the rejected value
  // of supportEmail would print the key.
  swapped["supportEmail"] = kSdkKey;
  swapped["storeWebLink"] = kAttribution;
  nlohmann::json broken = GoodSettings();
  broken["adSdkKey"] = std::string(kSdkKey) + "X";
  broken["attributionApiKey"] = std::string(kAttribution) + "X";
  for (const nlohmann::json& j : {good, swapped, broken}) {
    engine::Log::ClearCapture();
    Settings s = LoadJson(j);
    const std::string log = CapturedLog();
    // Searching for a prefix finds a value that is printed whole, printed with the extra "X" of
    // the broken case, or cut off after 20 or more characters.
    EXPECT_EQ(log.find(std::string(kSdkKey).substr(0, 20)), std::string::npos) << log;
    EXPECT_EQ(log.find(std::string(kAttribution).substr(0, 12)), std::string::npos) << log;
  }
  engine::Log::ClearCapture();
  LoadJson(good);
  EXPECT_NE(CapturedLog().find("ad SDK key set"), std::string::npos);
  EXPECT_NE(CapturedLog().find("attribution key set"), std::string::npos);
  // One character too many makes the key unusable, and the summary then reports it as missing, not
  // as set.
  LoadJson(broken);
  EXPECT_NE(CapturedLog().find("ad SDK key missing"), std::string::npos);
}

TEST_F(SettingsTest, CurrentReadsTheAssetsFolderOfTheEngineOnce) {
  engine::Engine e;
  nlohmann::json j = GoodSettings();
  WriteFile(dir / "settings.json", j.dump());
  e.resources.SetRoot(dir.path());
  // Reset comes after the root is set, so the next Current() has to read the file from this
  // folder.
  Settings::Reset();
  const Settings& first = Settings::Current();
  EXPECT_EQ(first.supportEmail, "help@example.org");
  // Changing the file does not change what this run already read.
  j["supportEmail"] = "other@example.org";
  WriteFile(dir / "settings.json", j.dump());
  EXPECT_EQ(Settings::Current().supportEmail, "help@example.org");
  // The same address shows that the second call returned the stored object and not an equal copy.
  EXPECT_EQ(&Settings::Current(), &first);
  // Another assets folder is read anew; the reference handed out earlier stays valid.
  TempFolder other;
  e.resources.SetRoot(other.path());
  engine::Log::ClearCapture();
  EXPECT_TRUE(Settings::Current().supportEmail.empty());
  EXPECT_EQ(first.supportEmail, "help@example.org");
  // Keeps the temporary folder's values from reaching a later test. The reference "first" is not
  // used after this point.
  Settings::Reset();
}

}  // namespace
