#pragma once
#include <string>

#include "engine/Component.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

namespace board {

// The block's animator: one named state, "LightScaleAnim", the merge flash. The flash light grows
// and fades, the white cover fades and the number pops; at the end both flash children are hidden.
class BlockAnimator : public engine::Component {
  QB_COMPONENT(BlockAnimator)
 public:
  static constexpr const char* kLightScaleAnim = "LightScaleAnim";
  static constexpr float kDuration = 0.35f;

  // Plays a state from its start; unknown states are ignored.
  void Play(const std::string& state);
  bool IsPlaying() const { return mPlaying; }
  void Stop();

  void Awake() override;
  void OnDisable() override;
  void Update(float dt) override;

 private:
  void Apply(float t);
  engine::GameObject* mLight = nullptr;
  engine::GameObject* mCover = nullptr;
  engine::GameObject* mSprite = nullptr;
  bool mPlaying = false;
  float mTime = 0;
};

}  // namespace board
