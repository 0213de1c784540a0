#pragma once
#include <functional>
#include <string>
#include <vector>

#include "services/DeviceHooks.h"
#include "services/INativePlatform.h"

namespace services {

// Starts argv[0] (looked up in PATH) with the given arguments, no shell in between; its stdout
// goes to /dev/null because ours carries the driver's output. Finished children are reaped on
// later calls. False when the process could not be started.
bool SpawnProcess(const std::vector<std::string>& argv);

// The bridge on a desktop. Every request is recorded; where the hooks are wired it also reaches
// the device: a controller's rumble, the clipboard, the system's URL handler (xdg-open).
// Reminders are kept in notifications.json in the data folder, as a system would keep them
// across runs.
class DesktopNativePlatform : public INativePlatform {
 public:
  using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

  DeviceHooks hooks;
  Spawner spawner;                                 // empty = record only (headless, tests)
  std::function<void(const std::string&)> notice;  // a short on-screen notice, filled by the UI

  void Vibrate() override;
  void OpenUrl(const std::string& address) override;
  void OpenStorePage(const std::string& marketLink, const std::string& webLink) override;
  void ShareText(const std::string& text) override;
  void RegisterNotificationChannel(const NotificationChannel& channel) override;
  void ScheduleNotification(const Notification& n) override;
  void CancelAllNotifications() override;
  nlohmann::json Dump() const override;

  int vibrations() const { return mVibrations; }
  int shares() const { return mShares; }
  const std::vector<std::string>& opened() const { return mOpened; }
  const std::vector<Notification>& notifications();
  // <data dir>/notifications.json, or empty without a data folder.
  static std::string NotificationsFile();
  // Forgets the counters and what was read from the file (a new run in the same process).
  void Reset();

  static constexpr const char* kShareNotice = "Copied to the clipboard - paste it to share!";

 private:
  // The file is read on first need, and again when the data folder changes.
  void EnsureLoaded() const;
  void Save();

  int mVibrations = 0;
  int mShares = 0;
  std::vector<std::string> mOpened;
  mutable std::vector<Notification> mNotifications;
  NotificationChannel mChannel;
  bool mHasChannel = false;
  mutable std::string mLoadedFrom;
  mutable bool mLoaded = false;
};

}  // namespace services
