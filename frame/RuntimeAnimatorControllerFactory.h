#pragma once
#include "engine/Layout.h"
#include "frame/BaseResourceFactory.h"

namespace frame {

// An animator controller is a small JSON file (its states and their settings), kept parsed.
using RuntimeAnimatorController = engine::Prefab;

// Animator controllers by path under Resources/Animator/AnimatorController/.
class RuntimeAnimatorControllerFactory : public BaseResourceFactory<RuntimeAnimatorController> {
 public:
  RuntimeAnimatorControllerFactory() : BaseResourceFactory("Animator/AnimatorController/") {}

 protected:
  std::shared_ptr<RuntimeAnimatorController> Load(const std::string& fullPath) override;
};

}  // namespace frame
