#pragma once

namespace board {

// Numbers that define the grid and its drawing space. Board units equal world units: the block
// container sits at the world origin.
struct MergeConstantManager {
  static constexpr int BLOCKYROWCOUNT = 8;
  static constexpr int BLOCKXCOLUMNCOUNT = 6;
  static constexpr int BLOCKMAXCOUNT = 48;
  static constexpr int LEFTBOTTOMX = -450;
  static constexpr int LEFTBOTTOMY = -740;
  static constexpr int LEFTBOTTOMEDGEX = -480;
  static constexpr int LEFTBOTTOMEDGEY = -770;
  static constexpr int RIGHTUPEDGEX = 480;
  static constexpr int RIGHTUPEDGEY = 550;
  static constexpr int BLOCKSPACEWIDTH = 180;
  static constexpr int BLOCKSPACEHEIGHT = 180;
  static constexpr int BLOCKSPACEWIDTH_HALF = 90;
  static constexpr int BLOCKSPACEHEIGHT_HALF = 90;
  static constexpr int BLOCKREALWIDTH = 160;
  static constexpr int BLOCKREALHEIGHT = 160;
  static constexpr int BLOCKREALWIDTH_HALF = 80;
  static constexpr int BLOCKREALHEIGHT_HALF = 80;
  static constexpr int BLOCKMOVESPACEX = 20;
  static constexpr int BLOCKMOVESPACEY = 20;
  static constexpr int BLOCKDROPSPEED = 2400;
  static constexpr int BLOCKUPSPEED = 600;
};

// y of the incoming row, one row below the board.
constexpr float kNewLevelRowY = -920.0f;

}  // namespace board
