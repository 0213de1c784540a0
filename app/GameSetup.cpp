#include "app/GameHooks.h"
#include "frame/FrameRegistry.h"
#include "frame/SceneInfo.h"
#include "services/EventRecorder.h"

namespace quorbit {

void SetUpGame(GameHooks& hooks) {
  frame::RegisterFrameComponents();
  hooks.describeScene = frame::DescribeScene;
  hooks.dumpEvents = [] { return services::EventRecorder::DumpJson(); };
}

}  // namespace quorbit
