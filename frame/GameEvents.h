#pragma once

namespace frame {

// Payloads of the game's own events.
struct GameEvents {
  // Blocks the screen with the loading mask while the game waits for an outside service.
  struct LoadingDisplay {
    bool IsShow = false;
    explicit LoadingDisplay(bool isShow) : IsShow(isShow) {}
  };
};

}  // namespace frame
