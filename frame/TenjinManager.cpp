/*
 * Keeps an attribution session connected: Start fetches the service with the configured key and
 * connects, each return from pause connects again, and events are dropped while instance is null.
 */
#include "frame/TenjinManager.h"

#include "frame/LogManager.h"
#include "services/AttributionService.h"
#include "services/Settings.h"

namespace frame {

void TenjinManager::Start() {
  LogManager::Log("TenjinManager: connecting the attribution session");
  instance = services::AttributionService::GetInstance(services::Settings::Current().attributionApiKey);
  if (instance) instance->Connect();
}

void TenjinManager::OnApplicationPause(bool paused) {
  // Going into pause needs no work; only the resume call reconnects.
  if (paused) return;
  LogManager::Log("TenjinManager: reconnecting the attribution session");
  if (instance) instance->Connect();
}

void TenjinManager::SendTenjinEvent(const std::string& name) {
  if (instance) instance->SendEvent(name);
}

void TenjinManager::SendTenjinEventWithValue(const std::string& name, int value) {
  // The number travels as text, so 5 is sent as "5".
  if (instance) instance->SendEventWithValue(name, std::to_string(value));
}

}  // namespace frame
