#pragma once
#include <string>
#include <vector>

namespace engine {
class AudioSource;
}

namespace quorbit {

// The start-up steps that touch the framework singletons.
class InitEntry {
 public:
  // Creates the services in their fixed order, then starts the analytics check.
  static void InitManagers();
  static void InitAudioManager(const std::vector<engine::AudioSource*>& source);
  static void InitAdsManager(const std::string& rewardedAdUnitId);
};

}  // namespace quorbit
