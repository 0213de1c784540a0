#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace services {

struct NotificationChannel {
  std::string id, name, description;
  int importance = 3;  // none 0, low 2, default 3, high 4
};

struct Notification {
  std::string title, text;
  std::string at;  // local fire time, "YYYY-MM-DDTHH:MM:SS"
  std::string channel;
};

// What the native bridge needs from the device. One implementation per platform.
class INativePlatform {
 public:
  virtual ~INativePlatform() = default;
  virtual void Vibrate() = 0;
  // Hands an address ("mailto:...", "https://...") to the system's handler for it.
  virtual void OpenUrl(const std::string& address) = 0;
  // The store application's page of the app where there is one, else its web page.
  virtual void OpenStorePage(const std::string& marketLink, const std::string& webLink) = 0;
  // The share sheet with a text.
  virtual void ShareText(const std::string& text) = 0;
  virtual void RegisterNotificationChannel(const NotificationChannel& channel) = 0;
  virtual void ScheduleNotification(const Notification& n) = 0;
  virtual void CancelAllNotifications() = 0;
  // {"vibrations":N,"opened":[...],"notifications":[{"title","text","at"}],"shares":N}
  virtual nlohmann::json Dump() const = 0;
};

}  // namespace services
