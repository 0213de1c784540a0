/*
 * Takes blocks and particle bursts from the factory's game pool and sets their images and colours
 * for a number. Paths for 0 to kMaxSpriteNumber are built once, and each builder remembers which
 * of those images exist. Dressing changes only the picture: a block's blockNumber has to be set
 * separately. When an image is missing, a block keeps the one it had.
 */
#include "board/BlockBuilder.h"

#include <array>

#include "board/Block.h"
#include "board/ParticleBurst.h"
#include "board/ParticleSystem.h"
#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "frame/FactoryManager.h"

namespace board {

namespace {

// Red, green and blue from 0 to 255; row n - 1 belongs to number n. The constructor scales them,
// so 1 becomes about (0.11, 0.70, 0.91).
constexpr int kColours[BlockBuilder::kMaxSpriteNumber][3] = {
    {28, 178, 233},  {209, 228, 49}, {225, 106, 190}, {226, 104, 104}, {55, 229, 182},
    {115, 128, 255}, {228, 220, 69}, {197, 94, 240},  {237, 124, 33},  {230, 230, 230},
    {137, 44, 203},  {13, 214, 103}, {229, 49, 138},  {68, 144, 213},  {237, 186, 30},
    {204, 48, 216},  {17, 111, 240}, {88, 53, 217},   {0, 155, 124},   {202, 36, 36},
    {238, 139, 0},   {202, 36, 111}, {89, 174, 64},   {50, 171, 188},  {155, 83, 138},
};

template <size_t N>
std::array<std::string, N + 1> MakePaths(const char* prefix) {
  // One slot more than N, because both 0 and N are included: 25 gives 26 paths, and the number is
  // the index.
  std::array<std::string, N + 1> a;
  for (size_t i = 0; i <= N; ++i) a[i] = prefix + std::to_string(i);
  return a;
}

frame::FactoryManager* Factory() {
  return frame::FactoryManager::Instance();
}

}  // namespace

BlockBuilder::BlockBuilder() {
  // -1 means not asked yet, 0 absent and 1 present. The arrays have no initialisers of their own,
  // so they must be filled here.
  for (auto& k : mNumberKnown) k = -1;
  for (auto& k : mGrayKnown) k = -1;
  blockColorList.reserve(kMaxSpriteNumber);
  for (const auto& c : kColours)
    blockColorList.push_back(engine::Color{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f});
}

const std::string& BlockBuilder::NumberPath(int n) {
  static const auto paths = MakePaths<kMaxSpriteNumber>("NormalNumber/Number");
  // Shared by all calls outside the range: the returned reference changes with the next such call,
  // so copy the text if it must last.
  static std::string other;
  if (n >= 0 && n <= kMaxSpriteNumber) return paths[static_cast<size_t>(n)];
  other = "NormalNumber/Number" + std::to_string(n);
  return other;
}

const std::string& BlockBuilder::GrayNumberPath(int n) {
  static const auto paths = MakePaths<kMaxSpriteNumber>("GrayNumber/GrayNumber");
  static std::string other;
  if (n >= 0 && n <= kMaxSpriteNumber) return paths[static_cast<size_t>(n)];
  other = "GrayNumber/GrayNumber" + std::to_string(n);
  return other;
}

void BlockBuilder::SetSpriteOf(engine::GameObject* go, const std::string& path) {
  if (!go) return;
  engine::Image* img = go->GetComponent<engine::Image>();
  if (!img) return;
  frame::FactoryManager* f = Factory();
  if (f && f->GetSprite(path)) img->sprite = path;
}

// Uses the same pool name as CreateOneBlockComponent, so returned objects can be handed out again.
void BlockBuilder::ReturnBlock(engine::GameObject* go) {
  if (!go) return;
  if (frame::FactoryManager* f = Factory())
    f->PushObjectToFactory(frame::FactoryType::GameFactory, "Block", go);
}

bool BlockBuilder::HasNumberSprite(int n) {
  // Numbers outside the table have no slot to remember the answer in, so they are looked up each
  // time.
  if (n < 0 || n > kMaxSpriteNumber) {
    frame::FactoryManager* f = Factory();
    return f && f->GetSprite(NumberPath(n));
  }
  signed char& k = mNumberKnown[n];
  if (k < 0) {
    frame::FactoryManager* f = Factory();
    // Written through the reference into the table. The first call settles the answer for this
    // builder, so the factory must exist by then.
    k = (f && f->GetSprite(NumberPath(n))) ? 1 : 0;
  }
  return k == 1;
}

bool BlockBuilder::HasGraySprite(int n) {
  if (n < 0 || n > kMaxSpriteNumber) {
    frame::FactoryManager* f = Factory();
    return f && f->GetSprite(GrayNumberPath(n));
  }
  signed char& k = mGrayKnown[n];
  if (k < 0) {
    frame::FactoryManager* f = Factory();
    k = (f && f->GetSprite(GrayNumberPath(n))) ? 1 : 0;
  }
  return k == 1;
}

Block* BlockBuilder::CreateOneBlockComponent(int number) {
  frame::FactoryManager* f = Factory();
  if (!f) return nullptr;
  engine::GameObject* go = f->GetObjectResource(frame::FactoryType::GameFactory, "Block");
  if (!go) return nullptr;
  // Activation comes before dressing: UpdateBlockNumber needs mSpriteImage, which Block::Awake
  // finds, and does nothing without it.
  go->SetActive(true);
  Block* b = go->GetComponent<Block>();
  if (b)
    UpdateBlockNumber(b, number);
  else
    SetSpriteOf(go->Find("sprite"), NumberPath(number));
  // Null if the object has no Block component, even though its sprite was dressed.
  return b;
}

engine::GameObject* BlockBuilder::CreateOneBlock(int number) {
  Block* b = CreateOneBlockComponent(number);
  return b ? b->gameObject() : nullptr;
}

void BlockBuilder::UpdateBlockNumber(engine::GameObject* blockObj, int number) {
  if (!blockObj) return;
  if (Block* b = blockObj->GetComponent<Block>()) {
    UpdateBlockNumber(b, number);
    return;
  }
  SetSpriteOf(blockObj->Find("sprite"), NumberPath(number));
}

void BlockBuilder::UpdateBlockNumber(Block* block, int number) {
  if (!block || !block->mSpriteImage) return;
  if (HasNumberSprite(number)) block->mSpriteImage->sprite = NumberPath(number);
}

void BlockBuilder::SetGraySprite(Block* block, int number) {
  if (!block || !block->mGrayImage) return;
  if (HasGraySprite(number)) block->mGrayImage->sprite = GrayNumberPath(number);
}

void BlockBuilder::SetNumberSprite(engine::GameObject* go, int number) {
  if (!go) return;
  engine::Image* img = go->GetComponent<engine::Image>();
  if (img && HasNumberSprite(number)) img->sprite = NumberPath(number);
}

engine::GameObject* BlockBuilder::CreateBlockParticle(int particleNumber) {
  // Keeps the colour index below within 0 to 24.
  if (particleNumber < 1 || particleNumber > kMaxSpriteNumber) return nullptr;
  frame::FactoryManager* f = Factory();
  if (!f) return nullptr;
  engine::GameObject* go = f->GetObjectResource(frame::FactoryType::GameFactory, "ParticleRoot");
  if (!go) return nullptr;
  ParticleBurst::Parts found;
  // A ParticleBurst already knows its parts; without one they are searched for by name.
  if (ParticleBurst* burst = go->GetComponent<ParticleBurst>()) {
    found = burst->GetParts();
  } else {
    found.cube = go->Find("ParticleCube");
    found.point = go->Find("ParticlePoint");
    found.fog = go->Find("ParticleFog");
    if (found.cube) found.cubeSystem = found.cube->GetComponent<ParticleSystem>();
    if (found.point) found.pointSystem = found.point->GetComponent<ParticleSystem>();
    if (found.fog) found.fogSystem = found.fog->GetComponent<ParticleSystem>();
  }
  // All three parts must be present, or none is dressed; the object is still activated and
  // returned.
  if (found.cube && found.point && found.fog) {
    const engine::Color& colour = blockColorList[static_cast<size_t>(particleNumber - 1)];
    if (found.cubeSystem) {
      if (HasNumberSprite(particleNumber))
        found.cubeSystem->sprite = NumberPath(particleNumber);
      else
        found.cubeSystem->sprite.clear();
    }
    if (found.pointSystem) found.pointSystem->startColor = colour;
    if (found.fogSystem) found.fogSystem->startColor = colour;
  }
  // Shown only after dressing, so it does not appear with earlier colours.
  go->SetActive(true);
  return go;
}

}  // namespace board
