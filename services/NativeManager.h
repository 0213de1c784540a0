#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace services {

class INativePlatform;
class DesktopNativePlatform;

// The bridge the game uses for device features: vibration, the support e-mail, the store page,
// the reminders while the game is away, and (on a desktop) the share sheet's stand-in.
class NativeManager {
 public:
  NativeManager();  // on the process's platform (DefaultPlatform)
  explicit NativeManager(INativePlatform& platform);

  void MergeVibrate();
  void SendEmail();
  void AddNotifications();
  void RemoveNotifications();
  void RateUs();
  void NativeShare() {}
  bool IsNotchScreen() const { return false; }
  float GetBottomNaviHeight() const { return 0; }

  // The share sheet with a text; the root's share routine calls it.
  void ShareText(const std::string& text);
  // "Can you beat my score? Play Quorbit with me!" + "\n" + the share link.
  static std::string ShareMessage();
  // "mailto:" + address + "?subject=Quorbit Support!&body=I need some help. My question is: "
  static std::string SupportMailAddress(const std::string& email);

  // Registers the reminder channel and schedules one reminder 1, 3 and 7 days from now.
  static void ScheduleReminders(INativePlatform& platform, const std::string& title, const std::string& text);

  nlohmann::json DumpNative() const;
  INativePlatform& Platform() const { return *mPlatform; }

  // The platform every NativeManager made without an argument uses. Until the app sets another,
  // it is the desktop one, which records only until its hooks are wired.
  static INativePlatform& DefaultPlatform();
  static void SetDefaultPlatform(INativePlatform* platform);  // nullptr = back to the desktop one
  static DesktopNativePlatform& Desktop();

  static constexpr const char* kTitle = "Quorbit";
  static constexpr const char* kText = "Time to rest! Have some fun with Quorbit!";
  static constexpr const char* kChannelId = "channel_common";

 private:
  INativePlatform* mPlatform;
};

// The driver's `dump native`: what the process's platform recorded.
nlohmann::json DumpNative();

}  // namespace services
