#include "frame/PopupMotion.h"

#include <algorithm>

#include "engine/Engine.h"

namespace frame {

double PopupMotion::queueEnd = 0;

void PopupMotion::LoadFields(const nlohmann::json& fields, engine::LayoutContext&) {
  if (auto it = fields.find("open"); it != fields.end()) open.Read(*it);
  if (auto it = fields.find("close"); it != fields.end()) close.Read(*it);
  if (auto it = fields.find("scales"); it != fields.end() && it->is_boolean()) scales = it->get<bool>();
}

void PopupMotion::OnEnable() {
  if (!engine::Engine::HasCurrent()) return;
  engine::Engine& eng = engine::Engine::Current();
  engine::GameObject* g = gameObject();
  mTween.Kill();
  g->drawWhileInactive = false;
  if (open.Duration <= 0) {
    g->drawScale = g->drawAlpha = 1;
    return;
  }
  const float from = scales ? openFromScale : 1.0f;
  float delay = 0;
  if (scales) {
    // Bounded: a queue left by an engine that ran longer (tests make many) must not hold it back.
    delay = static_cast<float>(std::clamp(queueEnd - eng.time.time, 0.0, 0.5));
    queueEnd = mQueuedUntil = eng.time.time + delay + open.Duration;
  }
  g->drawScale = from;
  g->drawAlpha = 0;
  mTween = eng.tweens
               .Float(
                   0, 1, open.Duration,
                   [g, from](float p) {
                     g->drawScale = from + (1 - from) * p;
                     g->drawAlpha = std::clamp(p, 0.0f, 1.0f);
                   },
                   g)
               .SetEase(open.AnimationCurve)
               .SetDelay(delay)
               .OnComplete([g] { g->drawScale = g->drawAlpha = 1; });
}

void PopupMotion::OnDisable() {
  if (!engine::Engine::HasCurrent()) return;
  engine::GameObject* g = gameObject();
  mTween.Kill();
  // Closed before it was in: the next popup need not wait for it.
  if (queueEnd == mQueuedUntil) queueEnd = engine::Engine::Current().time.time;
  mQueuedUntil = -1;
  if (close.Duration <= 0 || g->IsPendingDestroy() || g->drawAlpha <= 0) {
    g->drawScale = g->drawAlpha = 1;
    return;
  }
  // Gone for the game already; its picture stays a moment longer.
  g->drawWhileInactive = true;
  const float a0 = g->drawAlpha, s0 = g->drawScale, s1 = scales ? closeToScale : s0;
  mTween = engine::Engine::Current()
               .tweens
               .Float(
                   0, 1, close.Duration,
                   [g, a0, s0, s1](float p) {
                     g->drawAlpha = a0 * (1 - p);
                     g->drawScale = s0 + (s1 - s0) * p;
                   },
                   g)
               .SetEase(close.AnimationCurve)
               .OnComplete([g] {
                 g->drawWhileInactive = false;
                 g->drawScale = g->drawAlpha = 1;
               });
}

}  // namespace frame
