/*
 * Hands out the current Attribution2Service, falling back to a desktop one that passes trial and
 * custom events alike to the same EventRecorder channel.
 */
#include "services/DesktopAttribution2Service.h"

#include "services/EventRecorder.h"

namespace services {

namespace {
Attribution2Service* gCurrent = nullptr;
}

Attribution2Service& Attribution2Service::Current() {
  // Created on the first call even if another service is set, and not deleted afterwards.
  static DesktopAttribution2Service* standIn = new DesktopAttribution2Service();
  return gCurrent ? *gCurrent : *standIn;
}

void Attribution2Service::SetCurrent(Attribution2Service* service) {
  gCurrent = service;
}

void DesktopAttribution2Service::SendStartTrialEvent(const std::string& name, const std::string& valueKey,
                                                     int value) {
  EventRecorder::Record(EventRecorder::kAttribution2, name, valueKey, value);
}

void DesktopAttribution2Service::SendCustomEvent(const std::string& name, const std::string& valueKey,
                                                 int value) {
  EventRecorder::Record(EventRecorder::kAttribution2, name, valueKey, value);
}

}  // namespace services
