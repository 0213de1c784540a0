/*
 * Sets an image's picture by path, keeping the present one when the sprite factory finds none.
 */
#include "frame/UIHelpers.h"

#include "frame/FactoryManager.h"

namespace frame::ui {

void SetSprite(engine::Image* img, const std::string& path) {
  if (!img) return;
  FactoryManager* f = FactoryManager::Instance();
  if (!f) {
    img->SetSprite(path);
    return;
  }
  if (engine::Sprite* s = f->GetSprite(path)) img->SetSprite(s->path);
}

}  // namespace frame::ui
