#pragma once
#include "services/Attribution2Service.h"

namespace services {

// Stands in for the second attribution SDK on desktops: events go to EventRecorder's
// "attribution2" channel.
class DesktopAttribution2Service : public Attribution2Service {
 public:
  void SendStartTrialEvent(const std::string& name, const std::string& valueKey, int value) override;
  void SendCustomEvent(const std::string& name, const std::string& valueKey, int value) override;
};

}  // namespace services
