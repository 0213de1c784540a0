#pragma once
#include "engine/Component.h"

namespace board {

class ParticleSystem;

// Returns its burst to the pool the first frame after the cube particles have stopped.
class ParticleBurst : public engine::Component {
  QB_COMPONENT(ParticleBurst)
 public:
  ParticleSystem* particleCube = nullptr;
  void OnEnable() override;
  void Update(float dt) override;

  // The children "ParticleCube", "ParticlePoint" and "ParticleFog" (null when missing) and their
  // particle systems, looked up once.
  struct Parts {
    engine::GameObject *cube = nullptr, *point = nullptr, *fog = nullptr;
    ParticleSystem *cubeSystem = nullptr, *pointSystem = nullptr, *fogSystem = nullptr;
  };
  const Parts& GetParts();

 private:
  Parts mParts;
  bool mLookedUp = false;
};

}  // namespace board
