/*
 * Checks the games manager through what it leaves behind: service calls, engine objects and log
 * lines. The fixture points a fresh engine at the shipped assets folder, resets the settings and
 * registers a recording service before a test body runs. The tests then show that calls other than
 * SignOut leave no trace, that the instance sits on a named engine object, and that the five ids
 * are distinct.
 */
#include <gtest/gtest.h>

#include "services/GPGSIds.h"
#include "services/PlayGamesManager.h"
#include "services/Settings.h"
#include "tests/common/LogText.h"

using services::GPGSIds;
using services::PlayGamesManager;

namespace {

// Stands in for the real service and counts sign-outs, so a test can tell zero calls from one.
class RecordingGamesService : public services::IGamesService {
 public:
  void SignOut() override { ++signOuts; }
  int signOuts = 0;
};

class PlayGamesManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.resources.SetRoot(std::string(QUORBIT_SOURCE_DIR) + "/assets");
    services::Settings::Reset();
    PlayGamesManager::SetService(&service);
  }
  void TearDown() override {
    // The service is a member of the fixture, so the manager must let go of its pointer before the
    // fixture is destroyed.
    PlayGamesManager::SetService(nullptr);
    services::Settings::Reset();
  }
  engine::Engine engine;
  RecordingGamesService service;
};

TEST_F(PlayGamesManagerTest, EveryCallButSignOutIsANoOpWhateverTheId) {
  PlayGamesManager* games = PlayGamesManager::Instance();
  ASSERT_NE(games, nullptr);
  const std::string known = GPGSIds::achievement_first_twenty();
  // Counted after Instance() has run, so a holder object created by that call is not mistaken for
  // a side effect.
  const int objects = engine.ObjectCount();
  engine::Log::ClearCapture();
  for (const std::string& id : {known, std::string(), std::string("unknown id")}) {
    games->SignIn();
    games->UnlockAchievement(id);
    games->ProgressAchievement(id, 100.0);
    games->ReportScoreToLeaderboard(id, INT64_MIN);
    games->ReportScoreToLeaderboard(id, INT64_MAX);
  }
  EXPECT_FALSE(games->IsPlayGamesSignInSucceed());
  EXPECT_EQ(service.signOuts, 0);
  EXPECT_EQ(engine.ObjectCount(), objects);
  EXPECT_TRUE(engine::Log::Captured().empty()) << testkit::CapturedLog();
  games->SignOut();
  EXPECT_EQ(service.signOuts, 1);
}

TEST_F(PlayGamesManagerTest, LivesOnAHolderNamedAfterTheClass) {
  PlayGamesManager* games = PlayGamesManager::Instance();
  ASSERT_NE(games, nullptr);
  EXPECT_EQ(games->gameObject()->name, "PlayGamesManager");
  EXPECT_EQ(PlayGamesManager::Instance(), games);
}

TEST_F(PlayGamesManagerTest, IdsComeFromTheSettingsAndAreDistinct) {
  const std::string* ids[] = {&GPGSIds::achievement_first_challenge_star(),
                              &GPGSIds::achievement_first_twenty(), &GPGSIds::leaderboard_best_score(),
                              &GPGSIds::leaderboard_max_twenty(), &GPGSIds::achievement_on_the_road()};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(ids[i]->size(), 18u);
    // With k below i, a pair is compared once: ten comparisons for five ids.
    for (size_t k = 0; k < i; ++k) EXPECT_NE(*ids[i], *ids[k]);
  }
  EXPECT_EQ(GPGSIds::leaderboard_best_score(), services::Settings::Current().leaderboard_best_score);
}

}  // namespace
