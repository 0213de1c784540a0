/*
 * Sends message boxes as events, either at once or from a queue emptied when a screen is ready.
 */
#include "frame/UIManager.h"

#include "frame/EventManager.h"
#include "frame/LogManager.h"
#include "frame/NexmoorEvents.h"

namespace frame {

void UIManager::ShowCommonPopup(const std::string& popupMsg, const std::string& title,
                                std::function<void()> confirmAction) {
  LogManager::Log("显示通用提示窗 :", popupMsg);
  EventManager::Send(NexmoorEvents::CommonMessagePanel(true, title, popupMsg, std::move(confirmAction)));
}

void UIManager::ShowWhenPossible(const std::string& popupMsg, const std::string& title) {
  // Only the text is compared: the same text under another title is dropped.
  for (const Pending& p : mPending)
    if (p.msg == popupMsg) return;
  mPending.push_back({popupMsg, title});
}

void UIManager::ShowPending(bool screenReady) {
  if (!screenReady || mPending.empty()) return;
  // One box holds them all: a second message would replace the first in the same box.
  std::string msg;
  for (const Pending& p : mPending) msg += (msg.empty() ? "" : "\n\n") + p.msg;
  const std::string title = mPending.front().title;
  // Emptied before sending, so a message queued while the event is handled waits for the next
  // call.
  mPending.clear();
  ShowCommonPopup(msg, title);
}

}  // namespace frame
