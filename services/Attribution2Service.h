#pragma once
#include <string>

namespace services {

// The second attribution service, which the board controller reaches directly: an event of
// its start-trial kind and custom events, each with one named custom value.
class Attribution2Service {
 public:
  virtual ~Attribution2Service() = default;
  virtual void SendStartTrialEvent(const std::string& name, const std::string& valueKey, int value) = 0;
  virtual void SendCustomEvent(const std::string& name, const std::string& valueKey, int value) = 0;

  // The service the game uses: the one set, else the process's desktop stand-in.
  static Attribution2Service& Current();
  static void SetCurrent(Attribution2Service* service);  // nullptr = back to the stand-in
};

}  // namespace services
