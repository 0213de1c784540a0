/*
 * Supplies the load step for animator controllers, reading each as a prefab through the current
 * engine's resources.
 */
#include "frame/RuntimeAnimatorControllerFactory.h"

#include "engine/Engine.h"

namespace frame {

std::shared_ptr<RuntimeAnimatorController> RuntimeAnimatorControllerFactory::Load(
    const std::string& fullPath) {
  return engine::Engine::Current().resources.LoadPrefab(fullPath);
}

}  // namespace frame
