#pragma once
#include "frame/BaseFactory.h"

namespace frame {

// Pool of the layouts under Resources/Prefab/UI/.
class UIFactory : public BaseFactory {
 public:
  UIFactory() : BaseFactory(std::string("Prefab/") + "UI/") {}
};

}  // namespace frame
