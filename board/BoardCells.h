#pragma once
#include "board/MergeConstantManager.h"

// Cell arithmetic shared by the files of the board controller.
namespace board {

inline int ClampIndex(int i) {
  using MC = MergeConstantManager;
  return i < 0 ? 0 : (i > MC::BLOCKMAXCOUNT - 1 ? MC::BLOCKMAXCOUNT - 1 : i);
}
inline bool InBoard(int i) {
  return i >= 0 && i < MergeConstantManager::BLOCKMAXCOUNT;
}
inline float Clampf(float v, float lo, float hi) {
  return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace board
