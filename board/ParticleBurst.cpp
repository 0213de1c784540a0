#include "board/ParticleBurst.h"

#include "board/ParticleSystem.h"
#include "engine/GameObject.h"
#include "frame/FactoryManager.h"

namespace board {

void ParticleBurst::OnEnable() {
  if (mLookedUp) return;
  mLookedUp = true;
  if (engine::GameObject* cube = gameObject()->Find("ParticleCube")) particleCube = cube->GetComponent<ParticleSystem>();
}

void ParticleBurst::Update(float /*dt*/) {
  if (!particleCube || particleCube->IsPlaying()) return;
  if (frame::FactoryManager* f = frame::FactoryManager::Instance())
    f->PushObjectToFactory(frame::FactoryType::GameFactory, "ParticleRoot", gameObject());
}

}  // namespace board
