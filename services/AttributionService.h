#pragma once
#include <functional>
#include <memory>
#include <string>

namespace services {

// The attribution service: a session opened at start and renewed on every return to the
// foreground, and events with an optional value.
class AttributionService {
 public:
  virtual ~AttributionService() = default;
  virtual void Connect() = 0;
  virtual void SendEvent(const std::string& name) = 0;
  // The value travels as text.
  virtual void SendEventWithValue(const std::string& name, const std::string& value) = 0;

  // The client for an API key: the provider's when one is set, else a desktop stand-in.
  using Provider = std::function<std::shared_ptr<AttributionService>(const std::string& apiKey)>;
  static std::shared_ptr<AttributionService> GetInstance(const std::string& apiKey);
  static void SetProvider(Provider provider);  // empty = back to the stand-in
};

}  // namespace services
