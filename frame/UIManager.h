#pragma once
#include <functional>
#include <string>
#include <vector>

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

  // For messages that may come while no screen can show them (start-up, a save at the app's
  // pause): each is shown once, on the first screen that shows messages; a message already
  // waiting is not queued twice.
  void ShowWhenPossible(const std::string& popupMsg, const std::string& title);
  // Called every frame: with a screen ready, shows what waits (several at once in one box).
  void ShowPending(bool screenReady);
  bool HasPending() const { return !mPending.empty(); }
  // Forgets what waits (a new run in the same process).
  void ClearPending() { mPending.clear(); }

 private:
  UIManager() = default;
  struct Pending {
    std::string msg, title;
  };
  std::vector<Pending> mPending;
};

}  // namespace frame
