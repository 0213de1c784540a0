#pragma once
#include <string>

#include "engine/Component.h"
#include "engine/Scheduler.h"

namespace frame {

// A short line over the screen that goes by itself ("Copied to the clipboard ..."). It takes no
// touch, and a scene change takes it away.
class ScreenNotice : public engine::Component {
  QB_COMPONENT(ScreenNotice)
 public:
  static constexpr float kSeconds = 2.0f;
  static constexpr const char* kObjectName = "ScreenNotice";

  // Shows the text for `seconds`; a second notice replaces the first and starts the time again.
  static void Show(const std::string& text, float seconds = kSeconds);

  void OnDestroy() override;

 private:
  void ShowHere(const std::string& text, float seconds);
  engine::TaskId mHide = 0;
};

}  // namespace frame
