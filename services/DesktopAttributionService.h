#pragma once
#include <string>

#include "services/AttributionService.h"

namespace services {

// Stands in for the attribution SDK on desktops: events go to EventRecorder's "attribution"
// channel; sessions are counted.
class DesktopAttributionService : public AttributionService {
 public:
  explicit DesktopAttributionService(std::string apiKey) : mApiKey(std::move(apiKey)) {}
  void Connect() override { ++mConnects; }
  void SendEvent(const std::string& name) override;
  void SendEventWithValue(const std::string& name, const std::string& value) override;

  int Connects() const { return mConnects; }
  const std::string& ApiKey() const { return mApiKey; }

 private:
  std::string mApiKey;
  int mConnects = 0;
};

}  // namespace services
