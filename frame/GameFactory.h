#pragma once
#include "frame/BaseFactory.h"

namespace frame {

// Pool of the layouts under Resources/Prefab/Game/.
class GameFactory : public BaseFactory {
 public:
  GameFactory() : BaseFactory(std::string("Prefab/") + "Game/") {}
};

}  // namespace frame
