#pragma once
#include <string>

namespace challenges {
class GameTarget;
}

namespace board {

enum class Achievement {
  achievement_first_twenty,
  achievement_on_the_road,
  achievement_first_challenge_star
};

// Everything the board controller asks of the rest of the game: sound, vibration, the rewarded
// video, the event channels, the games service, the share sheet, the UI facade and the
// challenge results. The game context carries them: the start-up root installs the game's own,
// tests plug in a recorder.
class RoundServices {
 public:
  virtual ~RoundServices() = default;
  virtual void PlayEffectMusic(const std::string& clip) = 0;  // "merge", "buttonPress"
  virtual void PlayBGMusic(const std::string& clip) = 0;      // "countDown", looping
  virtual bool IsVibrateOpen() = 0;
  virtual void MergeVibrate() = 0;
  virtual bool IsRewardedAdReady() = 0;
  virtual void ShowRewardedAd() = 0;
  // Analytics (an empty key means no parameter).
  virtual void LogCommonEvent(const std::string& name, const std::string& key, int value) = 0;
  // First attribution channel, through the log facade.
  virtual void LogTenjinCommonEvent(const std::string& name, const std::string& key, int value) = 0;
  // Second attribution service: a start-of-trial event and a custom event, each with one value.
  virtual void SendStartTrialEvent(const std::string& name, const std::string& key, int value) = 0;
  virtual void SendCustomEvent(const std::string& name, const std::string& key, int value) = 0;
  // The framework's error-level trace.
  virtual void LogError(const std::string& text) = 0;
  virtual void UnlockAchievement(Achievement which) = 0;
  virtual void GameShare() = 0;
  // Opens a panel of the current scene state's dictionary ("DailyChallengeGuidePanel" ...).
  virtual void ShowPanel(const std::string& name) = 0;
  virtual void HandleChallengeWin(challenges::GameTarget& target) = 0;
};

}  // namespace board
