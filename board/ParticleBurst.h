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

 private:
  bool mLookedUp = false;
};

}  // namespace board
