/*
 * Forwards each id lookup to the current Settings object, so an id that is missing or malformed
 * there comes back empty. The references outlive a settings reset, because Settings objects
 * already read are kept.
 */
#include "services/GPGSIds.h"

#include "services/Settings.h"

namespace services {

const std::string& GPGSIds::achievement_first_challenge_star() {
  return Settings::Current().achievement_first_challenge_star;
}
const std::string& GPGSIds::achievement_first_twenty() {
  return Settings::Current().achievement_first_twenty;
}
const std::string& GPGSIds::leaderboard_best_score() {
  return Settings::Current().leaderboard_best_score;
}
const std::string& GPGSIds::leaderboard_max_twenty() {
  return Settings::Current().leaderboard_max_twenty;
}
const std::string& GPGSIds::achievement_on_the_road() {
  return Settings::Current().achievement_on_the_road;
}

}  // namespace services
