#pragma once
#include <string>
#include <vector>

#include "engine/Math.h"

namespace engine {
class GameObject;
}

namespace board {

class Block;

// Takes block and particle objects from the game pool and dresses them for a number.
class BlockBuilder {
 public:
  // A block carries at most 24 (one below the highest challenge target); images exist up to 25.
  static constexpr int kMaxBlockNumber = 24;
  static constexpr int kMaxSpriteNumber = 25;

  BlockBuilder();

  // Particle colour of number n at entry n - 1.
  std::vector<engine::Color> blockColorList;

  engine::GameObject* CreateOneBlock(int number);
  // The same, handing back the block component.
  Block* CreateOneBlockComponent(int number);
  void UpdateBlockNumber(engine::GameObject* blockObj, int number);
  void UpdateBlockNumber(Block* block, int number);
  engine::GameObject* CreateBlockParticle(int particleNumber);
  // The number image on an object's own image (the flying top-number image).
  void SetNumberSprite(engine::GameObject* go, int number);
  // The grey image of a number on a block's grey overlay.
  void SetGraySprite(Block* block, int number);

  // Whether the sprite cache has the image; asked once per number and remembered, since the
  // cache never forgets a sprite (or its absence).
  bool HasNumberSprite(int n);
  bool HasGraySprite(int n);

  static const std::string& NumberPath(int n);      // "NormalNumber/Number<n>"
  static const std::string& GrayNumberPath(int n);  // "GrayNumber/GrayNumber<n>"
  // Looks the sprite up in the sprite cache and puts it on the object's image.
  static void SetSpriteOf(engine::GameObject* go, const std::string& path);
  // Back to the pool "Block".
  static void ReturnBlock(engine::GameObject* go);

 private:
  signed char mNumberKnown[kMaxSpriteNumber + 1];
  signed char mGrayKnown[kMaxSpriteNumber + 1];
};

}  // namespace board
