#pragma once
#include "frame/Singleton.h"

namespace frame {

// Made at start-up with the other services; it holds nothing and does nothing yet.
class ResManager : public Singleton<ResManager> {
  friend class Singleton<ResManager>;
  ResManager() = default;
};

}  // namespace frame
