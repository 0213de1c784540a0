#pragma once
#include <functional>
#include <string>

#include "frame/Singleton.h"

namespace frame {

// Raises the common message box of whichever screen is open, through the event bus.
// (Not to be confused with UIManger, the owner of the UI facade.)
class UIManager : public Singleton<UIManager> {
  friend class Singleton<UIManager>;

 public:
  // Nothing shows when no screen listens; nothing fails either.
  void ShowCommonPopup(const std::string& popupMsg, const std::string& title,
                       std::function<void()> confirmAction = nullptr);

 private:
  UIManager() = default;
};

}  // namespace frame
