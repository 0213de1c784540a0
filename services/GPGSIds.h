#pragma once
#include <string>

namespace services {

// The games service's ids of the game's achievements and leaderboards. They are build settings
// (settings.json), so they are read at run time rather than written here.
struct GPGSIds {
  static const std::string& achievement_first_challenge_star();
  static const std::string& achievement_first_twenty();
  static const std::string& leaderboard_best_score();
  static const std::string& leaderboard_max_twenty();
  static const std::string& achievement_on_the_road();
};

}  // namespace services
