#pragma once
#include <functional>
#include <string>
#include <utility>

namespace frame {

// Payloads of the framework's events.
struct NexmoorEvents {
  // Shows or hides the common message panel. Callback may be empty; receivers must allow it.
  struct CommonMessagePanel {
    bool IsShow = false;
    std::string Title;
    std::string Content;
    std::function<void()> Callback;
    CommonMessagePanel(bool isShow, std::string title, std::string content, std::function<void()> callback)
        : IsShow(isShow),
          Title(std::move(title)),
          Content(std::move(content)),
          Callback(std::move(callback)) {}
  };
};

}  // namespace frame
