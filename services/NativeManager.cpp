/*
 * Passes the game's device requests to an INativePlatform, after building what they need: a mail
 * address, a share message or the dates of the reminders. An instance keeps a raw pointer to its
 * platform without owning it, so the platform must outlive the instance. Changing the default
 * affects managers built afterwards and the free DumpNative; existing managers keep the platform
 * they were given.
 */
#include "services/NativeManager.h"

#include <cstdio>

#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "services/DesktopNativePlatform.h"
#include "services/Settings.h"

namespace services {

namespace {
INativePlatform* gDefault = nullptr;

// Pads each part with zeros, so month 3 becomes "03", which gives the form that Notification::at
// asks for.
std::string Format(const engine::LocalDateTime& t) {
  char b[32];
  std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return b;
}
}  // namespace

DesktopNativePlatform& NativeManager::Desktop() {
  static DesktopNativePlatform desktop;
  return desktop;
}

INativePlatform& NativeManager::DefaultPlatform() {
  return gDefault ? *gDefault : Desktop();
}
void NativeManager::SetDefaultPlatform(INativePlatform* platform) {
  gDefault = platform;
}

NativeManager::NativeManager() : NativeManager(DefaultPlatform()) {}

NativeManager::NativeManager(INativePlatform& platform) : mPlatform(&platform) {
  engine::Log::Info("TestAppStart!!!");
}

void NativeManager::MergeVibrate() {
  mPlatform->Vibrate();
}

std::string NativeManager::SupportMailAddress(const std::string& email) {
  // Joined as they are, without URL encoding: the handler gets the blanks raw.
  return std::string("mailto:") + email + "?subject=" + "Quorbit Support!" +
         "&body=" + "I need some help. My question is: ";
}

void NativeManager::SendEmail() {
  mPlatform->OpenUrl(SupportMailAddress(Settings::Current().supportEmail));
}

void NativeManager::RateUs() {
  const Settings& s = Settings::Current();
  mPlatform->OpenStorePage(s.storeMarketLink, s.storeWebLink);
}

void NativeManager::AddNotifications() {
  ScheduleReminders(*mPlatform, kTitle, kText);
}

void NativeManager::ScheduleReminders(INativePlatform& platform, const std::string& title,
                                      const std::string& text) {
  // Comes before the engine check, so the channel is registered even when there is no clock to
  // date the reminders by.
  platform.RegisterNotificationChannel(
      NotificationChannel{kChannelId, "Common Channel", "Common notifications for the game", 4});
  if (!engine::Engine::HasCurrent()) return;
  // Whole days on the local calendar: the reminders come at the time of day the game was left.
  const engine::LocalDateTime now = engine::Engine::Current().clock.Now();
  // A plain day count lets the addition cross month and year ends: from 30 January, 3 days on is 2
  // February, with the hour, minute and second kept.
  const int64_t today = engine::DaysFromCivil(now.year, now.month, now.day);
  for (int days : {1, 3, 7}) {
    engine::LocalDateTime at = now;
    engine::CivilFromDays(today + days, at.year, at.month, at.day);
    platform.ScheduleNotification(Notification{title, text, Format(at), kChannelId});
  }
}

void NativeManager::RemoveNotifications() {
  mPlatform->CancelAllNotifications();
}

void NativeManager::ShareText(const std::string& text) {
  mPlatform->ShareText(text);
}

std::string NativeManager::ShareMessage() {
  return std::string("Can you beat my score? Play Quorbit with me!") + "\n" + Settings::Current().shareLink;
}

nlohmann::json NativeManager::DumpNative() const {
  return mPlatform->Dump();
}

nlohmann::json DumpNative() {
  return NativeManager::DefaultPlatform().Dump();
}

}  // namespace services
