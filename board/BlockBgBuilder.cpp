/*
 * Draws a "BlockBg" object from the game pool and activates it, returning null when there is no
 * factory or object.
 */
#include "board/BlockBgBuilder.h"

#include "engine/GameObject.h"
#include "frame/FactoryManager.h"

namespace board {

engine::GameObject* BlockBgBuilder::CreateOneBlockBg() {
  frame::FactoryManager* f = frame::FactoryManager::Instance();
  if (!f) return nullptr;
  engine::GameObject* go = f->GetObjectResource(frame::FactoryType::GameFactory, "BlockBg");
  if (go) go->SetActive(true);
  return go;
}

}  // namespace board
