/*
 * Writes the falling number of the continue offer and times its steps. CountDownTicker adds up the
 * visible time, and for each tick it calls UpdateTimeCountDown on the number component of the same
 * object and restarts a scale pulse. Both components start over when enabled, so number and ticks
 * stay in step.
 */
#include "rounds/GameRewardAdCountDown.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "rounds/GameRewardAdPanel.h"

namespace rounds {

void GameRewardAdCountDown::Awake() {
  if (auto* t = gameObject()->GetComponent<engine::Text>()) txt_TimeCountDown = t->SelfRef<engine::Text>();
  countDownNumber = kStartNumber;
}

void GameRewardAdCountDown::UpdateTimeCountDown() {
  // The text is written before the number drops, so the first tick shows 10. The floor keeps
  // further ticks at 0.
  if (engine::Text* t = txt_TimeCountDown.get()) t->SetText(std::to_string(countDownNumber));
  countDownNumber = std::max(countDownNumber - 1, 0);
}

void CountDownTicker::LoadFields(const nlohmann::json& fields, engine::LayoutContext&) {
  if (auto it = fields.find("interval"); it != fields.end() && it->is_number()) interval = it->get<float>();
  if (auto it = fields.find("ticks"); it != fields.end() && it->is_number_integer()) ticks = it->get<int>();
}

void CountDownTicker::OnEnable() {
  mElapsed = 0;
  mDone = 0;
  mFirstFrame = true;
}

void CountDownTicker::Update(float dt) {
  auto* offer = gameObject()->GetComponentInParent<GameRewardAdPanel>();
  if (offer && offer->isShowingRvAd) return;
  // The first frame's dt is dropped, so the tick due at 0 s fires as the offer appears. A long
  // frame fires several ticks at once.
  if (mFirstFrame)
    mFirstFrame = false;
  else
    mElapsed += dt;
  // A small slack so that sixty frames of 1/60 s count as one second.
  while (mDone < ticks && mElapsed + 1e-3f >= static_cast<float>(mDone) * interval) Tick();
}

void CountDownTicker::Tick() {
  ++mDone;
  if (auto* number = gameObject()->GetComponent<GameRewardAdCountDown>()) number->UpdateTimeCountDown();
  engine::GameObject* go = gameObject();
  auto& tweens = engine::Engine::Current().tweens;
  // The last pulse must go first, or two tweens would write the same scale.
  tweens.KillTweensOf(go);
  go->localScale = engine::Vec3(1.35f, 1.35f, 1);
  tweens.Scale(go, engine::Vec3(1, 1, 1), 0.35f).SetEase(engine::Ease::OutBack);
}

}  // namespace rounds
