/*
 * Poses a ring of image objects by formula from the elapsed time, so no particle carries a
 * velocity of its own. Play only resets the flags and the clock; the next Update creates missing
 * particles, dresses them and shows the holder, and later updates pose them until the duration is
 * reached and Stop hides the holder. Enabling and disabling the component call Play and Stop.
 * LoadFields keeps count and duration above zero, because Update divides by both.
 */
#include "board/ParticleSystem.h"

#include <cmath>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace board {

namespace {
constexpr float kTwoPi = 6.28318530717959f;
}

void ParticleSystem::Play() {
  mPlaying = true;
  mEmitted = false;
  mTime = 0;
}

void ParticleSystem::Stop() {
  mPlaying = false;
  // The holder does not exist before the first Update, and Stop can come earlier than that.
  if (mHolder) mHolder->SetActive(false);
}

void ParticleSystem::OnEnable() {
  Play();
}
void ParticleSystem::OnDisable() {
  Stop();
}

void ParticleSystem::EnsureParticles() {
  if (!mHolder) mHolder = engine::Engine::Current().CreateObject("particles", gameObject());
  const int want = fog ? 1 : count;
  // Only tops up, so a replayed burst reuses its objects; size and corner radius are set at
  // creation alone.
  while (static_cast<int>(mParticles.size()) < want) {
    engine::GameObject* p =
        engine::Engine::Current().CreateObject("particle" + std::to_string(mParticles.size()), mHolder);
    p->size = engine::Vec2{startSize, startSize};
    auto* img = p->AddComponent<engine::Image>();
    img->cornerRadius = startSize * 0.2f;
    mParticles.push_back(p);
    mImages.push_back(img);
  }
}

void ParticleSystem::Update(float dt) {
  if (!mPlaying) return;
  if (!mEmitted) {
    // First frame of the burst: the builder has dressed us by now.
    mEmitted = true;
    EnsureParticles();
    for (size_t i = 0; i < mParticles.size(); ++i) {
      mImages[i]->sprite = sprite;
      mImages[i]->color = startColor;
    }
    mHolder->SetActive(true);
  }
  mTime += dt;
  // The frame that reaches the duration hides the particles without posing them, so p stays below
  // 1 in the formulas that follow.
  if (mTime >= duration) {
    Stop();
    return;
  }
  const float p = mTime / duration;
  const int n = static_cast<int>(mParticles.size());
  for (int i = 0; i < n; ++i) {
    engine::GameObject* go = mParticles[static_cast<size_t>(i)];
    engine::Image* img = mImages[static_cast<size_t>(i)];
    if (fog) {
      const float s = 0.6f + 1.2f * p;
      go->localPosition = engine::Vec3(0, 0, 0);
      go->localScale = engine::Vec3(s, s, 1);
      img->color.a = startColor.a * 0.6f * (1.0f - p);
      continue;
    }
    const float angle = kTwoPi * static_cast<float>(i) / static_cast<float>(n) + 0.35f;
    // The factor steps through 0.65, 0.825, 1.0, 0.7375 and 0.9125 as i grows, so neighbours fly
    // at different speeds; at speed 420 the first particle starts at 273.
    const float v = speed * (0.65f + 0.35f * static_cast<float>((i * 7) % 5) / 4.0f);
    // The speed along the ray falls evenly to zero at the end, which gives half the distance of
    // unbraked flight.
    const float travel = v * mTime * (1.0f - 0.5f * p);
    go->localPosition =
        engine::Vec3(std::cos(angle) * travel, std::sin(angle) * travel + 0.5f * gravity * mTime * mTime, 0);
    const float s = 1.0f + (endScale - 1.0f) * p;
    go->localScale = engine::Vec3(s, s, 1);
    go->localRotation = 360.0f * p * ((i % 2) ? 1.0f : -1.0f);
    // Fades late: three quarters of the alpha is left at half time.
    img->color.a = startColor.a * (1.0f - p * p);
  }
}

void ParticleSystem::LoadFields(const nlohmann::json& f, engine::LayoutContext& /*ctx*/) {
  if (auto it = f.find("sprite"); it != f.end() && it->is_string()) sprite = it->get<std::string>();
  if (auto it = f.find("color"); it != f.end() && it->is_string()) {
    engine::Color c;
    if (engine::Color::Parse(it->get<std::string>().c_str(), c)) startColor = c;
  }
  if (auto it = f.find("count"); it != f.end() && it->is_number_integer()) count = it->get<int>();
  if (auto it = f.find("duration"); it != f.end() && it->is_number()) duration = it->get<float>();
  if (auto it = f.find("speed"); it != f.end() && it->is_number()) speed = it->get<float>();
  if (auto it = f.find("startSize"); it != f.end() && it->is_number()) startSize = it->get<float>();
  if (auto it = f.find("endScale"); it != f.end() && it->is_number()) endScale = it->get<float>();
  if (auto it = f.find("gravity"); it != f.end() && it->is_number()) gravity = it->get<float>();
  if (auto it = f.find("fog"); it != f.end() && it->is_boolean()) fog = it->get<bool>();
  if (count < 1) count = 1;
  if (count > 32) count = 32;
  // Written as a negation so that NaN is replaced too.
  if (!(duration > 0)) duration = 0.1f;
}

}  // namespace board
