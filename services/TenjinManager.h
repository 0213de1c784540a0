#pragma once
#include <memory>
#include <string>

#include "frame/MonoSingleton.h"

namespace services {

class AttributionService;

// Opens the attribution session on its first frame and renews it on every return to the
// foreground; sends attribution events once the session exists.
class TenjinManager : public frame::MonoSingleton<TenjinManager> {
  QB_COMPONENT(TenjinManager)
 public:
  void Start() override;
  void OnApplicationPause(bool paused) override;

  void SendTenjinEvent(const std::string& name);
  // The value is sent as its decimal text.
  void SendTenjinEventWithValue(const std::string& name, int value);

  // The attribution client; empty until the session is opened.
  std::shared_ptr<services::AttributionService> instance;
};

}  // namespace services
