#pragma once
#include <string>

namespace services {

// The build settings, read from settings.json in the assets folder. Values that are missing or
// of the wrong shape stay empty; the file itself is never required for the game to run.
struct Settings {
  std::string storeWebLink;     // the store page in a browser; also what the share text links to
  std::string storeMarketLink;  // the store application's page of the app
  std::string supportEmail;
  std::string shareLink;
  std::string adSdkKey;            // secret: 86 of [A-Za-z0-9_-]
  std::string rewardedAdUnitId;    // 16 lower-case hex digits
  std::string crashReporterAppId;  // 10 lower-case hex digits
  std::string attributionApiKey;   // secret: 32 of [A-Z0-9]
  // Games-service ids, 18 letters and digits each.
  std::string achievement_first_challenge_star;
  std::string achievement_first_twenty;
  std::string leaderboard_best_score;
  std::string leaderboard_max_twenty;
  std::string achievement_on_the_road;

  bool loaded = false;  // the file was read and parsed

  // Reads one file. Problems are logged by setting name only (a secret's value never reaches the log).
  static Settings LoadFile(const std::string& path);
  // settings.json of the current engine's assets folder; read once per folder.
  static const Settings& Current();
  // Forgets what Current() read, so the next call reads the file again.
  static void Reset();
};

}  // namespace services
