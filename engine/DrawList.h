#pragma once
#include <string>
#include <vector>

#include "engine/Drawables.h"
#include "engine/Math.h"

namespace engine {

// What a frame shows, back to front, in world units (origin at the view centre, y up).
struct DrawCmd {
  enum class Kind { Sprite, Rect, Text } kind = Kind::Rect;
  const std::string* sprite = nullptr;  // Sprite: path under Resources/Sprite
  const Text* text = nullptr;           // Text: the component (text, size, colour, alignment)
  float cx = 0, cy = 0, w = 0, h = 0;   // centre and size after scale
  float rotation = 0;                   // degrees, counter-clockwise
  Color color;
  float fill = 1;
  FillMethod fillMethod = FillMethod::None;
  bool fillClockwise = true;
  float cornerRadius = 0;
  float textScale = 1;  // Text: world scale applied to the font size
  // The passing draw scale already in w and h (a press, a popup's entrance): a back end scales
  // what it has made for the object's still size rather than making it again at every size.
  float drawScale = 1;
  bool still = false;  // part of the still layer (an object marked still, or below one)
  // Cut to this world rectangle (x0, y0, x1, y1) when `clipped`.
  bool clipped = false;
  float clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
};

struct DrawList {
  std::vector<DrawCmd> cmds;
  void Clear() { cmds.clear(); }
};

}  // namespace engine
