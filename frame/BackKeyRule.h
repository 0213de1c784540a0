#pragma once
#include <cstdint>

#include "engine/Component.h"

namespace engine {
class Button;
}

namespace frame {

// What became of an Escape or Back press.
enum class BackKeyUse {
  Pressed,  // the top panel's close or back button was pressed
  Kept,     // the game took it and did nothing: a screen change, a panel of choices, a held board
  Unused,   // nothing here answers it (the start screen): the host may use it, a page may leave
};

// Escape and Back, the same on every platform: the SDL window and the browser's back button both
// push the key into the engine, and this rule (one, on the kept root) reads it in the input phase
// of the frame, where a tap on the button would land. The top panel's BackKey says what happens;
// during a screen change nothing does. Two presses in one frame act once: the player saw one
// screen, so both were meant for its top panel.
class BackKeyRule : public engine::Component {
  QB_COMPONENT(BackKeyRule)
 public:
  void OnEnable() override;
  void OnDisable() override;
  // Reads this frame's presses; the engine calls it once a frame that has any.
  void ReadKeys();

  // What a press would do now, without pressing anything (for a host deciding on its own key).
  static BackKeyUse WhatAPressWouldDo();
  // The last press the rule read, and the frame it came in; frame 0 while there was none.
  BackKeyUse lastUse = BackKeyUse::Unused;
  uint64_t lastPressFrame = 0;

 private:
  static BackKeyUse Resolve(engine::Button** press);
};

}  // namespace frame
