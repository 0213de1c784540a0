#pragma once
#include "frame/BaseFactory.h"

namespace frame {

// Pool of the layouts under Resources/Prefab/UIPanel/.
class UIPanelFactory : public BaseFactory {
 public:
  UIPanelFactory() : BaseFactory(std::string("Prefab/") + "UIPanel/") {}
};

}  // namespace frame
