/*
 * Passes events to an attribution client that Start obtains and the other methods reuse; while
 * there is no client, events are dropped, not queued for later.
 */
#include "services/TenjinManager.h"

#include "frame/LogManager.h"
#include "services/AttributionService.h"
#include "services/Settings.h"

namespace services {

void TenjinManager::Start() {
  frame::LogManager::Log("TenjinManager: connecting the attribution session");
  instance = AttributionService::GetInstance(Settings::Current().attributionApiKey);
  if (instance) instance->Connect();
}

void TenjinManager::OnApplicationPause(bool paused) {
  if (paused) return;
  frame::LogManager::Log("TenjinManager: reconnecting the attribution session");
  // A resume that comes before Start has set the client logs the line above but connects nothing;
  // Start then makes the first connection.
  if (instance) instance->Connect();
}

void TenjinManager::SendTenjinEvent(const std::string& name) {
  if (instance) instance->SendEvent(name);
}

void TenjinManager::SendTenjinEventWithValue(const std::string& name, int value) {
  if (instance) instance->SendEventWithValue(name, std::to_string(value));
}

}  // namespace services
