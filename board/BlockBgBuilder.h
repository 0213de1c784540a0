#pragma once

namespace engine {
class GameObject;
}

namespace board {

// Supplies the background cells of the board.
class BlockBgBuilder {
 public:
  engine::GameObject* CreateOneBlockBg();
};

}  // namespace board
