#pragma once

namespace frame {

// The object pools of FactoryManager.
enum class FactoryType { UIPanelFactory = 0, UIFactory = 1, GameFactory = 2 };

}  // namespace frame
