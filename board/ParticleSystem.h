#pragma once
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace board {

// A small scripted particle burst: `count` sprites thrown out from the object's centre, slowing,
// shrinking and fading over `duration` seconds. Plays when activated and reports playing until
// the last particle has died. Directions follow a fixed pattern, so visuals draw nothing from
// the game's random generator.
class ParticleSystem : public engine::Component {
  QB_COMPONENT(ParticleSystem)
 public:
  // First sprite of the texture sheet; empty = plain rounded squares of `startColor`.
  std::string sprite;
  engine::Color startColor;
  int count = 8;
  float duration = 0.6f;
  float speed = 420;      // units per second at the start
  float startSize = 40;   // units
  float endScale = 0.2f;  // size at the end, relative
  float gravity = -600;   // units per second squared
  bool fog = false;       // one particle that grows in place instead of flying

  void Play();
  void Stop();
  bool IsPlaying() const { return mPlaying; }

  void OnEnable() override;
  void OnDisable() override;
  void Update(float dt) override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

 private:
  void EnsureParticles();
  // The particles live under one holder that is inactive while stopped, so that taking the
  // burst from its pool and returning it touches one object per system, not every particle.
  engine::GameObject* mHolder = nullptr;
  std::vector<engine::GameObject*> mParticles;
  std::vector<engine::Image*> mImages;
  bool mPlaying = false;
  bool mEmitted = false;
  float mTime = 0;
};

}  // namespace board
