#pragma once
#include <functional>
#include <string>

namespace engine {
struct AudioClip;
}
namespace player {
class PlayerManager;
}

namespace frame {

class GameManager;

// What the frame needs from the layers above it: the start-up root (app/) fills these before
// scene 0 loads. An empty entry does nothing (a frame run without the game).
struct FrameHooks {
  // The root's start-up after its own first steps; it creates every service and the record.
  std::function<void(GameManager&)> startUp;
  std::function<void(GameManager&, bool paused)> applicationPause;
  std::function<void(GameManager&)> applicationQuit;
  std::function<void(GameManager&)> shareText;

  // A round to resume or a tutorial to play: the loading screen opens the board.
  std::function<bool(const player::PlayerManager*)> needsGameScene;

  // The sound and vibration switches behind the UI facade.
  std::function<void(const engine::AudioClip*)> playEffect;
  std::function<void()> toggleBgMusic, toggleEffectMusic, toggleVibrate;
  std::function<bool()> effectOn, vibrateOn;

  // The device's screen insets, for the panel adapter.
  std::function<float()> bottomNaviHeight;
  std::function<bool()> notchScreen;

  // The analytics sink: the dependency check reports (available, status name) once.
  std::function<void(std::function<void(bool, const std::string&)>)> checkAnalytics;
  std::function<void()> initializeAnalytics;
  std::function<void(const std::string& name)> logAnalytics;
  std::function<void(const std::string& name, const std::string& key, int value)> logAnalyticsWithParam;
  // The attribution sink; an empty key sends the name alone.
  std::function<void(const std::string& name, const std::string& key, int value)> sendAttribution;
};

FrameHooks& Hooks();

}  // namespace frame
