/*
 * Plays the merge flash by working out every scale and alpha from the elapsed time, with Update
 * advancing the clock and Apply drawing the frame.
 */
#include "board/BlockAnimator.h"

#include <cmath>

#include "engine/Drawables.h"
#include "engine/GameObject.h"

namespace board {

namespace {
constexpr float kPi = 3.14159265358979f;
void SetAlpha(engine::GameObject* go, float a) {
  if (!go) return;
  if (auto* img = go->GetComponent<engine::Image>()) img->color.a = a;
}
}  // namespace

void BlockAnimator::Awake() {
  engine::GameObject* go = gameObject();
  mLight = go->Find("MergeLight");
  mCover = go->Find("WhiteCube");
  mSprite = go->Find("sprite");
}

void BlockAnimator::Play(const std::string& state) {
  if (state != kLightScaleAnim) return;
  mPlaying = true;
  mTime = 0;
  // Draws the first frame now, so the old scales do not show until the next Update.
  Apply(0);
}

void BlockAnimator::Stop() {
  if (!mPlaying) return;
  mPlaying = false;
  // The sprite may be stopped mid-pop, so its size is put back.
  if (mSprite) mSprite->localScale = engine::Vec3(1, 1, 1);
}

void BlockAnimator::OnDisable() {
  Stop();
}

// At t = 0.175, p is 0.5: light scale 1.3 and alpha 0.5, cover alpha 0.4, sprite scale 1.18.
void BlockAnimator::Apply(float t) {
  const float p = t >= kDuration ? 1.0f : t / kDuration;
  if (mLight) {
    const float s = 0.8f + 1.0f * p;
    mLight->localScale = engine::Vec3(s, s, 1);
    SetAlpha(mLight, 1.0f - p);
  }
  SetAlpha(mCover, 0.8f * (1.0f - p));
  if (mSprite) {
    const float s = 1.0f + 0.18f * std::sin(kPi * p);
    mSprite->localScale = engine::Vec3(s, s, 1);
  }
}

void BlockAnimator::Update(float dt) {
  if (!mPlaying) return;
  mTime += dt;
  Apply(mTime);
  if (mTime >= kDuration) {
    // The flash ends hidden; the next activation of the block resets it anyway.
    if (mLight) mLight->SetActive(false);
    if (mCover) mCover->SetActive(false);
    Stop();
  }
}

}  // namespace board
