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

}  // namespace frame
