#pragma once
#include <string>

namespace services {

// The per-operating-system platform object. The game asks it only the two screen queries; its
// other operations are a second route to the native bridge's features that no flow calls.
class BasePlatform {
 public:
  virtual ~BasePlatform() = default;
  // Makes the platform's object on first use, then calls Init on it at every call.
  static BasePlatform* Instance();
  static BasePlatform* instance;

  virtual void Init();
  virtual void SendMail(const std::string& email, const std::string& subject, const std::string& body);
  virtual void Vibrate();
  virtual void Share(const std::string& url, const std::string& title, const std::string& encodedData);
  virtual void RateUs(const std::string& storeUrl);
  virtual void AddNoti(const std::string& title, const std::string& desc);
  virtual void RemoveNoti();
  virtual bool IsNotchScreen() { return false; }
  virtual float GetBottomNaviHeight() { return 0; }
};

// This build's platform: its overrides reach the device through the native bridge's platform.
class DesktopPlatform : public BasePlatform {
 public:
  void Init() override;
  void SendMail(const std::string& email, const std::string& subject, const std::string& body) override;
  void Vibrate() override;
  void AddNoti(const std::string& title, const std::string& desc) override;
  void RemoveNoti() override;
  int initCalls = 0;
};

// Overrides nothing; nothing creates it.
class EditorPlatform : public BasePlatform {};

}  // namespace services
