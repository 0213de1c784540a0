#pragma once
#include <cstdint>
#include <string>

namespace player {
class PlayerManager;
}
#include "services/AdNotification.h"

namespace rounds {

enum class Leaderboard { leaderboard_best_score, leaderboard_max_twenty };

// What the panels and title bars of the game screen ask of the rest of the game beyond the board
// controller's own services (sound of the board, events, share, dictionary panels): the player
// record, the audio switches, the support mail and store page, the leaderboards, the rewarded
// video's notifications and the way back to the start screen. The game context carries them:
// the start-up root installs the game's own, tests plug in a fake.
class PanelServices {
 public:
  virtual ~PanelServices() = default;

  // The UI facade's button sound, for panels that also live outside the game screen.
  virtual void PlayButtonAudioClip() = 0;
  virtual void CloseOrOpenEffectMusic() = 0;
  virtual bool IsEffectOpen() = 0;
  virtual void OpenOrCloseVibrate() = 0;
  virtual bool IsVibrateOpen() = 0;
  virtual void CloseBGMusic() = 0;
  virtual void SendEmail() = 0;
  virtual void RateUs() = 0;
  virtual void ReportScoreToLeaderboard(Leaderboard board, int64_t score) = 0;
  // The framework's debug log (off unless switched on).
  virtual void Log(const std::string& text) = 0;
  // Starts the transition to the start screen.
  virtual void ChangeToStartScene() = 0;
  virtual services::AdNotification& OnRewardedAdShowFailed() = 0;
  virtual services::AdNotification& OnRewardedAdCompleted() = 0;
  virtual services::AdNotification& OnRewardedAdClosed() = 0;

  // The context's, else the game's own.
  static PanelServices& Get();
};

}  // namespace rounds
