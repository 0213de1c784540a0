#include "board/BlockBuilder.h"

#include <array>

#include "board/ParticleSystem.h"
#include "engine/Drawables.h"
#include "engine/GameObject.h"
#include "frame/FactoryManager.h"

namespace board {

namespace {

constexpr int kColours[BlockBuilder::kMaxSpriteNumber][3] = {
    {28, 178, 233}, {209, 228, 49}, {225, 106, 190}, {226, 104, 104}, {55, 229, 182},
    {115, 128, 255}, {228, 220, 69}, {197, 94, 240}, {237, 124, 33},  {230, 230, 230},
    {137, 44, 203},  {13, 214, 103}, {229, 49, 138},  {68, 144, 213},  {237, 186, 30},
    {204, 48, 216},  {17, 111, 240}, {88, 53, 217},   {0, 155, 124},   {202, 36, 36},
    {238, 139, 0},   {202, 36, 111}, {89, 174, 64},   {50, 171, 188},  {155, 83, 138},
};

template <size_t N>
std::array<std::string, N + 1> MakePaths(const char* prefix) {
  std::array<std::string, N + 1> a;
  for (size_t i = 0; i <= N; ++i) a[i] = prefix + std::to_string(i);
  return a;
}

frame::FactoryManager* Factory() { return frame::FactoryManager::Instance(); }

}  // namespace

BlockBuilder::BlockBuilder() {
  blockColorList.reserve(kMaxSpriteNumber);
  for (const auto& c : kColours)
    blockColorList.push_back(engine::Color{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1.0f});
}

const std::string& BlockBuilder::NumberPath(int n) {
  static const auto paths = MakePaths<kMaxSpriteNumber>("NormalNumber/Number");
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

void BlockBuilder::ReturnBlock(engine::GameObject* go) {
  if (!go) return;
  if (frame::FactoryManager* f = Factory()) f->PushObjectToFactory(frame::FactoryType::GameFactory, "Block", go);
}

engine::GameObject* BlockBuilder::CreateOneBlock(int number) {
  frame::FactoryManager* f = Factory();
  if (!f) return nullptr;
  engine::GameObject* go = f->GetObjectResource(frame::FactoryType::GameFactory, "Block");
  if (!go) return nullptr;
  go->SetActive(true);
  SetSpriteOf(go->Find("sprite"), NumberPath(number));
  return go;
}

void BlockBuilder::UpdateBlockNumber(engine::GameObject* blockObj, int number) {
  if (!blockObj) return;
  SetSpriteOf(blockObj->Find("sprite"), NumberPath(number));
}

void BlockBuilder::SetNumberSprite(engine::GameObject* go, int number) { SetSpriteOf(go, NumberPath(number)); }

engine::GameObject* BlockBuilder::CreateBlockParticle(int particleNumber) {
  if (particleNumber < 1 || particleNumber > kMaxSpriteNumber) return nullptr;
  frame::FactoryManager* f = Factory();
  if (!f) return nullptr;
  engine::GameObject* go = f->GetObjectResource(frame::FactoryType::GameFactory, "ParticleRoot");
  if (!go) return nullptr;
  engine::GameObject* cube = go->Find("ParticleCube");
  engine::GameObject* point = go->Find("ParticlePoint");
  engine::GameObject* fog = go->Find("ParticleFog");
  if (cube && point && fog) {
    const engine::Color& colour = blockColorList[static_cast<size_t>(particleNumber - 1)];
    if (auto* ps = cube->GetComponent<ParticleSystem>()) {
      ps->sprite = f->GetSprite(NumberPath(particleNumber)) ? NumberPath(particleNumber) : std::string();
    }
    if (auto* ps = point->GetComponent<ParticleSystem>()) ps->startColor = colour;
    if (auto* ps = fog->GetComponent<ParticleSystem>()) ps->startColor = colour;
  }
  go->SetActive(true);
  return go;
}

}  // namespace board
