#pragma once
#include <cstdint>
#include <string>

#include "frame/MonoSingleton.h"

namespace services {

// The one request the game makes of the platform's games service.
class IGamesService {
 public:
  virtual ~IGamesService() = default;
  virtual void SignOut() = 0;
};

// A desktop has no games service; a sign-out is only counted.
class DesktopGamesService : public IGamesService {
 public:
  void SignOut() override { ++signOuts; }
  int signOuts = 0;
};

// Facade to the games service. Sign-in, achievements and scores are called at fixed moments but
// forward nothing; only SignOut reaches the service.
class PlayGamesManager : public frame::MonoSingleton<PlayGamesManager> {
  QB_COMPONENT(PlayGamesManager)
 public:
  bool isPlayGamesSignInSucceed = false;
  bool IsPlayGamesSignInSucceed() const { return isPlayGamesSignInSucceed; }

  void SignIn() {}
  void SignOut();
  void UnlockAchievement(const std::string& /*achievementID*/) {}
  void ProgressAchievement(const std::string& /*achievementID*/, double /*progress*/) {}
  void ReportScoreToLeaderboard(const std::string& /*leaderboardID*/, int64_t /*score*/) {}

  // The service SignOut reaches; the desktop one unless another is set.
  static void SetService(IGamesService* service);
  static IGamesService& Service();
  static DesktopGamesService& Desktop();
};

}  // namespace services
