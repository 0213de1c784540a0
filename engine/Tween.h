#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"

namespace engine {

class GameObject;
class Image;
class Text;
class TweenManager;

enum class Ease {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack
};
// Eased progress for t in [0, 1].
float EaseValue(Ease e, float t);

enum class LoopType { Restart, Yoyo, Incremental };

// Handle to a tween or a sequence. A handle whose tween has completed or been killed is
// inert: setters do nothing, IsActive() is false.
class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(TweenManager* m, uint64_t id) : mMgr(m), mId(id) {}

  TweenHandle& SetEase(Ease e);
  TweenHandle& SetDelay(float seconds);
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);  // -1 = forever
  TweenHandle& OnComplete(std::function<void()> fn);                    // replaces an earlier callback
  // Kills without the completion callback, or jumps to the end and calls it. The jump sets
  // end values only: a sequence's inner callbacks are skipped. An endless tween ends with
  // the loop it is in. A tween inside a sequence goes only with its sequence.
  void Kill(bool complete = false);
  bool IsActive() const;
  bool IsPlaying() const;  // active and past its delay
  uint64_t Id() const { return mId; }
  bool Valid() const { return mMgr && mId; }

  // Sequence building (only on a handle made by TweenManager::Sequence(), before it starts).
  // A sequence's own ease is Linear unless set. An added tween must be fresh (not yet
  // playing); its delay shifts its place, its loops are fixed (endless becomes once), and
  // from then on it runs only as part of the sequence. Join starts with the item appended
  // last (an interval counts).
  TweenHandle& Append(TweenHandle t);
  TweenHandle& Join(TweenHandle t);
  TweenHandle& AppendInterval(float seconds);
  TweenHandle& AppendCallback(std::function<void()> fn);

 private:
  TweenManager* mMgr = nullptr;
  uint64_t mId = 0;
};

// Runs every tween once per frame after the timers. A tween made during a frame starts
// counting with the next frame; start values are read when it starts (after its delay), so
// moves appended one after another chain. A tween whose target object has been destroyed is
// killed silently, and so is a sequence holding one. Capacities are pre-allocated; more
// tweens than that still run (the store grows, with one warning in the log).
class TweenManager {
 public:
  TweenManager();
  ~TweenManager();
  void SetCapacity(int tweens, int sequences);
  int TweenCapacity() const;
  int SequenceCapacity() const;

  TweenHandle Move(GameObject* go, Vec3 worldTarget, float duration);
  TweenHandle LocalMove(GameObject* go, Vec3 localTarget, float duration);
  TweenHandle Scale(GameObject* go, Vec3 target, float duration);
  TweenHandle Rotate(GameObject* go, float targetDegrees, float duration);
  // Random z-rotation around the start angle that dies out over the duration.
  TweenHandle ShakeRotation(GameObject* go, float duration, float strength, int vibrato = 10);
  TweenHandle Fill(Image* img, float target, float duration);
  TweenHandle ColorTo(Image* img, Color target, float duration);
  TweenHandle Fade(Image* img, float alpha, float duration);
  TweenHandle Fade(Text* txt, float alpha, float duration);
  // Generic value tween; the setter must stay valid while the tween runs (bind it to an
  // owner to have it killed with that object).
  TweenHandle Float(float from, float to, float duration, std::function<void(float)> setter,
                    GameObject* owner = nullptr);
  TweenHandle Sequence();

  void KillAll(bool complete = false);
  // Tweens (not sequences) on the object or one of its images/texts; returns how many.
  int KillTweensOf(GameObject* go, bool complete = false);
  int ActiveCount() const;  // tweens and sequences, not counting those inside a sequence

  void Update(float dt);

 private:
  friend class TweenHandle;
  struct Impl;
  std::unique_ptr<Impl> mImpl;
};

}  // namespace engine
