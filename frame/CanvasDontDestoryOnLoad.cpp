/*
 * Raises the canvas after each scene load while it has no parent; AddTo ties the subscription, and
 * so the captured pointer, to the object.
 */
#include "frame/CanvasDontDestoryOnLoad.h"

#include "engine/Engine.h"

namespace frame {

void CanvasDontDestoryOnLoad::Awake() {
  engine::GameObject* go = gameObject();
  go->MarkDontDestroyOnLoad();
  engine::Engine::Current()
      .sceneLoaded
      .Subscribe([go](const int&) {
        if (!go->parent()) go->SetAsLastSibling();
      })
      .AddTo(go);
}

}  // namespace frame
