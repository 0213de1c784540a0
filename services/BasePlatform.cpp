/*
 * Gives the game one shared platform object whose operations either just log or go on to the
 * native bridge. The base versions write a log line, and RateUs also opens the store address.
 * DesktopPlatform replaces most of them with calls on NativeManager::DefaultPlatform(), but not
 * Share and RateUs, so for those two the base versions run on the desktop too.
 */
#include "services/BasePlatform.h"

#include "frame/LogManager.h"
#include "services/INativePlatform.h"
#include "services/NativeManager.h"

namespace services {

BasePlatform* BasePlatform::instance = nullptr;

BasePlatform* BasePlatform::Instance() {
  // An object already assigned to the public pointer is used as it is; the desktop one is made
  // only when the pointer is null.
  if (!instance) instance = new DesktopPlatform();
  // Runs even when the caller only wants the pointer, so an override of Init has to bear being
  // repeated.
  instance->Init();
  return instance;
}

void BasePlatform::Init() {
  frame::LogManager::Log("BasePlatform Init...");
}

void BasePlatform::SendMail(const std::string&, const std::string&, const std::string&) {
  frame::LogManager::Log("BasePlatform SendMail...");
}

void BasePlatform::Vibrate() {
  frame::LogManager::Log("BasePlatform Vibrate...");
}

void BasePlatform::Share(const std::string&, const std::string&, const std::string&) {
  frame::LogManager::Log("BasePlatform Share...");
}

void BasePlatform::RateUs(const std::string& storeUrl) {
  frame::LogManager::Log("BasePlatform RateUs...");
  NativeManager::DefaultPlatform().OpenUrl(storeUrl);
}

void BasePlatform::AddNoti(const std::string&, const std::string&) {
  frame::LogManager::Log("BasePlatform AddNoti...");
}

void BasePlatform::RemoveNoti() {
  frame::LogManager::Log("BasePlatform RemoveNoti...");
}

// The platform handle is taken again at every Instance() call; here that is only counted.
void DesktopPlatform::Init() {
  ++initCalls;
}

void DesktopPlatform::SendMail(const std::string& email, const std::string& subject,
                               const std::string& body) {
  NativeManager::DefaultPlatform().OpenUrl("mailto:" + email + "?subject=" + subject + "&body=" + body);
}

void DesktopPlatform::Vibrate() {
  NativeManager::DefaultPlatform().Vibrate();
}

void DesktopPlatform::AddNoti(const std::string& title, const std::string& desc) {
  NativeManager::ScheduleReminders(NativeManager::DefaultPlatform(), title, desc);
}

void DesktopPlatform::RemoveNoti() {
  NativeManager::DefaultPlatform().CancelAllNotifications();
}

}  // namespace services
