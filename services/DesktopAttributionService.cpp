/*
 * Makes attribution services through the provider when one is set, or as a
 * DesktopAttributionService that passes its events to EventRecorder.
 */
#include "services/DesktopAttributionService.h"

#include "services/EventRecorder.h"

namespace services {

namespace {
AttributionService::Provider& CurrentProvider() {
  // Built on first use, so it exists whenever SetProvider is first called.
  static AttributionService::Provider* p = new AttributionService::Provider();
  return *p;
}
}  // namespace

std::shared_ptr<AttributionService> AttributionService::GetInstance(const std::string& apiKey) {
  if (auto& p = CurrentProvider()) return p(apiKey);
  // Each call makes a new object, so connection counts are not shared between callers.
  return std::make_shared<DesktopAttributionService>(apiKey);
}

void AttributionService::SetProvider(Provider provider) {
  CurrentProvider() = std::move(provider);
}

void DesktopAttributionService::SendEvent(const std::string& name) {
  EventRecorder::Record(EventRecorder::kAttribution, name);
}

void DesktopAttributionService::SendEventWithValue(const std::string& name, const std::string& value) {
  EventRecorder::Record(EventRecorder::kAttribution, name, "", value);
}

}  // namespace services
