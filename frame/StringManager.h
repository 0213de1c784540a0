#pragma once

namespace frame {

// Names of the full-screen panels: dictionary keys and item names of the panel pool.
struct StringManager {
  static constexpr const char* LoadingPanel = "LoadingPanel";
  static constexpr const char* StartPanel = "StartPanel";
  static constexpr const char* MergeGamePanel = "MergeGamePanel";
  static constexpr const char* DailyChallengePanel = "DailyChallenge";
  static constexpr const char* DailyChallengeGuidePanel = "DailyChallengeGuidePanel";
};

}  // namespace frame
