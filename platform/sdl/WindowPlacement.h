#pragma once
#include <optional>
#include <string>
#include <vector>

namespace quorbit {

// A window's place on the desktop in screen points: top-left corner and size.
struct WindowRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const WindowRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
  bool operator!=(const WindowRect& o) const { return !(*this == o); }
};

// Where the window opens and, when a remembered place was refused, why.
struct WindowPlacement {
  WindowRect rect;
  std::string refused;  // empty when the remembered place was taken or there was none
};

// The game's portrait window (9:16) at most 90 % of the usable height (and width), centred.
WindowRect FitWindow(const WindowRect& usable);

// Chooses the window's place among the displays' usable areas (the first is the primary):
// a forced size (w, h > 0) centred on the primary, else the remembered place when it fits the
// display it mostly lies on (pulled inside it if it hangs over an edge), else the fitted default.
// Without any display known it keeps 540 x 960 (the system places it).
WindowPlacement PlaceWindow(const std::vector<WindowRect>& usable,
                            const std::optional<WindowRect>& remembered, int forcedW = 0, int forcedH = 0);

}  // namespace quorbit
