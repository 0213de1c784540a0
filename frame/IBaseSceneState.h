#pragma once

namespace frame {

// One scene of the application: which full-screen panels it shows and which scene follows it.
class IBaseSceneState {
 public:
  virtual ~IBaseSceneState() = default;
  virtual void EnterScene() = 0;
  virtual void ExitScene() = 0;
  // The class name, for `dump scene`.
  virtual const char* Name() const = 0;
};

}  // namespace frame
