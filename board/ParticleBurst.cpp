/*
 * Hands a particle burst object to the game factory once its cube particle system has stopped
 * playing; OnEnable fetches that system through the cached child lookup and Update polls it.
 */
#include "board/ParticleBurst.h"

#include "board/ParticleSystem.h"
#include "engine/GameObject.h"
#include "frame/FactoryManager.h"

namespace board {

const ParticleBurst::Parts& ParticleBurst::GetParts() {
  if (!mLookedUp) {
    // Set before the search, so a missing child is not searched for again.
    mLookedUp = true;
    engine::GameObject* go = gameObject();
    mParts.cube = go->Find("ParticleCube");
    mParts.point = go->Find("ParticlePoint");
    mParts.fog = go->Find("ParticleFog");
    if (mParts.cube) mParts.cubeSystem = mParts.cube->GetComponent<ParticleSystem>();
    if (mParts.point) mParts.pointSystem = mParts.point->GetComponent<ParticleSystem>();
    if (mParts.fog) mParts.fogSystem = mParts.fog->GetComponent<ParticleSystem>();
  }
  return mParts;
}

void ParticleBurst::OnEnable() {
  particleCube = GetParts().cubeSystem;
}

void ParticleBurst::Update(float /*dt*/) {
  // Without a cube system this component never hands the burst back.
  if (!particleCube || particleCube->IsPlaying()) return;
  if (frame::FactoryManager* f = frame::FactoryManager::Instance())
    f->PushObjectToFactory(frame::FactoryType::GameFactory, "ParticleRoot", gameObject());
}

}  // namespace board
