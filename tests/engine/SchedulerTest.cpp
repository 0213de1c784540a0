/*
 * Ticks an engine in steps of 1/60 second and records the frame number in which each scheduler
 * callback runs, so that timing rules become exact comparisons. The frame count is 0 before the
 * first tick and 1 during it. Component updates come first in a frame, timers and ordinary waits
 * are handled after them, and routines waiting for the end of the frame resume after the tweens.
 * Test code is placed in the update phase through a small component. The later tests cover how
 * owners and cancellation end tasks, including from inside a running callback.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Runs a piece of test code in the Update phase of every frame.
class Hook : public Component {
  QB_COMPONENT(Hook)
 public:
  std::function<void(uint64_t frame)> onUpdate;
  void Update(float) override {
    if (onUpdate) onUpdate(Engine::Current().time.frameCount);
  }
};

class SchedulerTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.Tick(kFrame);
  }
  uint64_t Frame() const { return eng.time.frameCount; }
  // Calls fn during the Update phase of frame `frame` (once).
  void DuringUpdateOf(uint64_t frame, std::function<void()> fn) {
    // `frame` is an absolute frame number and must still lie ahead. The hook object stays in the
    // engine afterwards, but its comparison no longer matches.
    Hook* h = eng.CreateObject("hook")->AddComponent<Hook>();
    h->onUpdate = [frame, fn = std::move(fn)](uint64_t f) {
      if (f == frame) fn();
    };
  }
  Engine eng;
  // Refers into `eng`, so it has to be declared after it: members are initialized in the order of
  // their declaration.
  Scheduler& sched = eng.scheduler;
};

// ---- One-shot timers ----------------------------------------------------------------------------

struct TimerCase {
  float seconds;
  uint64_t firesIn;  // frame, at 1/60 s per frame, for a timer started before the first frame
};

class TimerTiming : public SchedulerTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(TimerTiming, FiresOnceInTheFrameWhoseSummedTimeReachesIt) {
  std::vector<uint64_t> fired;
  sched.After(GetParam().seconds, [&] { fired.push_back(Frame()); });
  // Runs 20 frames past the due one, so a timer that fired a second time would add an entry and
  // fail the comparison.
  Frames(static_cast<int>(GetParam().firesIn) + 20);
  EXPECT_EQ(fired, std::vector<uint64_t>{GetParam().firesIn});
  EXPECT_EQ(sched.Count(), 0u);
}

// 0.15 s is exactly 9 frames, while 0.151 s is a little more and waits for the 10th. Long whole
// multiples such as 3.5 s, 210 frames, check that rounding in the summed time does not cost an
// extra frame. Zero and negative times fire in the first frame.
INSTANTIATE_TEST_SUITE_P(SchedulerAtSixtyFps, TimerTiming,
                         ::testing::Values(TimerCase{0.0f, 1}, TimerCase{-1.0f, 1}, TimerCase{kFrame, 1},
                                           TimerCase{0.15f, 9}, TimerCase{0.151f, 10}, TimerCase{0.5f, 30},
                                           TimerCase{1.0f, 60}, TimerCase{3.5f, 210}));

TEST_F(SchedulerTest, TimerStartedDuringUpdateCountsFromTheNextFrame) {
  uint64_t fired = 0, firedZero = 0;
  // The scheduler's turn in frame 3 is still to come when these start, yet that frame does not
  // count: three frames of waiting end in frame 6, and zero ends in frame 4.
  DuringUpdateOf(3, [&] {
    sched.After(3 * kFrame, [&] { fired = Frame(); });
    sched.After(0, [&] { firedZero = Frame(); });
  });
  Frames(10);
  EXPECT_EQ(fired, 6u);
  EXPECT_EQ(firedZero, 4u) << "a zero timer does not fire in the frame it was started in";
}

TEST_F(SchedulerTest, TimerStartedFromATimerFiresNextFrameNotThisOne) {
  std::vector<std::string> log;
  sched.After(2 * kFrame, [&] {
    log.push_back("outer@" + std::to_string(Frame()));
    // If a timer added while timers fire could run in the same pass, a zero timer that restarts
    // itself would never let the frame end.
    sched.After(0, [&] { log.push_back("inner@" + std::to_string(Frame())); });
  });
  Frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"outer@2", "inner@3"}));
}

TEST_F(SchedulerTest, TimersDueInOneFrameFireInStartOrder) {
  std::vector<int> order;
  sched.After(0.05f, [&] { order.push_back(1); });
  sched.After(0.02f, [&] { order.push_back(2); });
  sched.After(0.01f, [&] { order.push_back(3); });
  // One long tick makes all three due together. They fire in the order they were started, not by
  // their due times, which would give 3, 2, 1.
  eng.Tick(0.1f);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(SchedulerTest, DetachedSchedulerCountsItsOwnUpdates) {
  // Belongs to no engine, so only its own Update calls move time on. Eight of them sum to about
  // 0.133 s and the ninth reaches 0.15 s.
  Scheduler s;
  int calls = 0;
  s.After(0.15f, [&] { ++calls; });
  for (int i = 0; i < 8; ++i) s.Update(kFrame);
  EXPECT_EQ(calls, 0);
  s.Update(kFrame);
  EXPECT_EQ(calls, 1);
  int nextFrame = 0;
  // A routine is a callable that is called once per step. The captured `step` keeps its value
  // between calls and tells it where to go on, and the returned Wait decides when the next call
  // comes.
  s.StartRoutine([&, step = 0]() mutable {
    ++step;
    nextFrame = step;
    return step == 1 ? Wait::NextFrame() : Wait::Done();
  });
  EXPECT_EQ(nextFrame, 1);
  s.Update(kFrame);
  EXPECT_EQ(nextFrame, 2);
}

// ---- Routines -----------------------------------------------------------------------------------

TEST_F(SchedulerTest, RoutineRunsItsFirstStepAtOnceAndResumesAfterEachWait) {
  std::vector<uint64_t> steps;
  TaskId id = sched.StartRoutine([&, step = 0]() mutable {
    steps.push_back(Frame());
    switch (step++) {
      case 0:
        return Wait::Seconds(0.1f);  // 6 frames
      case 1:
        return Wait::NextFrame();
      case 2:
        return Wait::Seconds(0.15f);  // 9 frames
      default:
        return Wait::Done();
    }
  });
  EXPECT_EQ(steps, std::vector<uint64_t>{0}) << "the first step runs inside StartRoutine";
  EXPECT_TRUE(sched.IsRunning(id));
  Frames(30);
  // Each wait counts from the frame in which its step ran: 0 + 6 = 6, then the next frame is 7,
  // then 7 + 9 = 16.
  EXPECT_EQ(steps, (std::vector<uint64_t>{0, 6, 7, 16}));
  EXPECT_FALSE(sched.IsRunning(id));
  EXPECT_EQ(sched.Count(), 0u);
}

TEST_F(SchedulerTest, RoutineThatIsDoneAtOnceIsNotRunning) {
  int calls = 0;
  TaskId id = sched.StartRoutine([&] {
    ++calls;
    return Wait::Done();
  });
  Frames(3);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(sched.IsRunning(id));
}

TEST_F(SchedulerTest, NextFrameStartedDuringUpdateResumesInTheFollowingFrame) {
  std::vector<uint64_t> steps;
  DuringUpdateOf(4, [&] {
    // The first step runs at once in frame 4. The scheduler's own turn later in that frame must
    // not resume it again, or 4 would appear twice.
    sched.StartRoutine([&] {
      steps.push_back(Frame());
      return steps.size() < 3 ? Wait::NextFrame() : Wait::Done();
    });
  });
  Frames(10);
  EXPECT_EQ(steps, (std::vector<uint64_t>{4, 5, 6}));
}

TEST_F(SchedulerTest, EndOfFrameResumesAfterTimersAndTweensOfTheSameFrame) {
  std::vector<std::string> log;
  // Lasts 10 seconds so that it is still running in frame 2, the only frame it logs.
  eng.tweens.Float(0, 1, 10, [&](float) {
    if (Frame() == 2) log.push_back("tween");
  });
  sched.After(kFrame, [&] { log.push_back("timer@" + std::to_string(Frame())); });
  DuringUpdateOf(2, [&] {
    log.push_back("update");
    sched.StartRoutine([&, step = 0]() mutable {
      log.push_back("step" + std::to_string(step) + "@" + std::to_string(Frame()));
      // Steps 0 and 1 ask for another wait and step 2 ends the routine, so there is one resume in
      // frame 2 and one in frame 3.
      return step++ < 2 ? Wait::EndOfFrame() : Wait::Done();
    });
  });
  Frames(5);
  EXPECT_EQ(log, (std::vector<std::string>{"timer@1", "update", "step0@2", "tween", "step1@2", "step2@3"}))
      << "resumes at the end of the frame it was started in, then once per frame";
}

TEST_F(SchedulerTest, UntilIsCheckedEveryFrameAfterUpdate) {
  bool open = true;  // already true when the wait begins: still waits for the next frame
  std::vector<uint64_t> steps;
  sched.StartRoutine([&, step = 0]() mutable {
    steps.push_back(Frame());
    switch (step++) {
      case 0:
        return Wait::Until([&] { return open; });
      case 1:
        return Wait::Until([&] { return !open; });
      default:
        return Wait::Done();
    }
  });
  // Hooks run before the conditions are checked, so the routine resumes in frame 5 itself and not
  // in frame 6.
  DuringUpdateOf(5, [&] { open = false; });
  Frames(10);
  EXPECT_EQ(steps, (std::vector<uint64_t>{0, 1, 5})) << "the condition set in Update counts in that frame";
}

TEST_F(SchedulerTest, RoutinesStartedFromARoutineRunTheirFirstStepAtOnce) {
  std::vector<std::string> log;
  sched.StartRoutine([&, step = 0]() mutable {
    if (step++ == 0) return Wait::NextFrame();
    log.push_back("outer@" + std::to_string(Frame()));
    // Started while the outer routine is being resumed, it still runs its first step immediately,
    // in frame 1. Its wait then ends in frame 2, not in the pass that is under way.
    sched.StartRoutine([&, inner = 0]() mutable {
      log.push_back("inner" + std::to_string(inner) + "@" + std::to_string(Frame()));
      return inner++ == 0 ? Wait::NextFrame() : Wait::Done();
    });
    return Wait::Done();
  });
  Frames(4);
  EXPECT_EQ(log, (std::vector<std::string>{"outer@1", "inner0@1", "inner1@2"}));
}

// ---- Owners -------------------------------------------------------------------------------------

TEST_F(SchedulerTest, DestroyedOwnerStopsItsTimersAndRoutinesSilently) {
  GameObject* owner = eng.CreateObject("owner");
  int bound = 0, free = 0, steps = 0;
  TaskId timer = sched.After(
      0.5f, [&] { ++bound; }, owner);
  sched.After(0.5f, [&] { ++free; });
  TaskId routine = sched.StartRoutine(
      [&] {
        ++steps;
        return Wait::NextFrame();
      },
      owner);
  Frames(3);
  // One step inside StartRoutine and one in each of the three frames.
  EXPECT_EQ(steps, 4);
  eng.Destroy(owner);
  Frames(1);  // destroyed at the end of this frame
  EXPECT_FALSE(sched.IsRunning(timer));
  EXPECT_FALSE(sched.IsRunning(routine));
  // Read after the tick, because the owner still exists during the frame in which its destruction
  // was requested and the routine may step once more.
  int stepsAtDestroy = steps;
  Frames(60);
  EXPECT_EQ(bound, 0);
  EXPECT_EQ(free, 1) << "a timer without an owner is not affected";
  EXPECT_EQ(steps, stepsAtDestroy);
  EXPECT_EQ(sched.Count(), 0u);
}

TEST_F(SchedulerTest, DetachedOwnerThatGoesAwayStopsItsTimer) {
  int calls = 0;
  {
    // Not created by the engine, so it dies at the closing brace. Its timer must be gone at once,
    // without a tick to clear it out.
    GameObject owner("detached");
    sched.After(
        0.1f, [&] { ++calls; }, &owner);
    EXPECT_EQ(sched.Count(), 1u);
  }
  EXPECT_EQ(sched.Count(), 0u);
  Frames(10);
  EXPECT_EQ(calls, 0);
}

TEST_F(SchedulerTest, InactiveOwnerEndsRoutinesForGoodButTimersKeepRunning) {
  GameObject* owner = eng.CreateObject("owner");
  int steps = 0, timer = 0;
  TaskId routine = sched.StartRoutine(
      [&] {
        ++steps;
        return Wait::Seconds(0.05f);
      },
      owner);
  sched.After(
      0.08f, [&] { ++timer; }, owner);  // due in frame 5
  Frames(3);
  // 0.05 s is 3 frames, so the steps ran at frames 0 and 3. The next would be due in frame 6, when
  // the owner is already inactive.
  EXPECT_EQ(steps, 2);
  owner->SetActive(false);
  Frames(3);
  EXPECT_FALSE(sched.IsRunning(routine));
  EXPECT_EQ(timer, 1) << "timers do not care whether their owner is active";
  owner->SetActive(true);
  Frames(60);
  EXPECT_EQ(steps, 2) << "reactivating does not bring a routine back";
  EXPECT_EQ(timer, 1);
}

TEST_F(SchedulerTest, RoutineThatDeactivatesItsOwnerStops) {
  GameObject* owner = eng.CreateObject("owner");
  int steps = 0;
  sched.StartRoutine(
      [&] {
        // The owner goes inactive in the middle of the step, so the wait returned right after it
        // must not keep the routine alive.
        if (++steps == 2) owner->SetActive(false);
        return Wait::NextFrame();
      },
      owner);
  Frames(5);
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(sched.Count(), 0u);
}

TEST_F(SchedulerTest, RoutineOnAnInactiveOwnerDoesNotStartButATimerDoes) {
  GameObject* owner = eng.CreateObject("sleeper");
  owner->SetActive(false);
  Log::ClearCapture();
  int steps = 0, fired = 0;
  // 0 is returned when no routine was started. The step function must not be called even once, and
  // a warning has to name the owner.
  EXPECT_EQ(sched.StartRoutine(
                [&] {
                  ++steps;
                  return Wait::NextFrame();
                },
                owner),
            0u);
  bool warned = false;
  for (auto& e : Log::Captured())
    warned = warned || (e.level == LogLevel::Warning && e.text.find("sleeper") != std::string::npos);
  EXPECT_TRUE(warned);
  sched.After(
      0.0f, [&] { ++fired; }, owner);
  Frames(3);
  EXPECT_EQ(steps, 0);
  EXPECT_EQ(fired, 1);
}

TEST_F(SchedulerTest, CancelAllStopsOnlyThatOwnersTasks) {
  GameObject* a = eng.CreateObject("a");
  GameObject* b = eng.CreateObject("b");
  int ca = 0, cb = 0;
  sched.After(
      0.1f, [&] { ++ca; }, a);
  sched.StartRoutine(
      [&] {
        ++ca;
        return Wait::NextFrame();
      },
      a);
  sched.After(
      0.1f, [&] { ++cb; }, b);
  // This count comes from the first step of the routine on `a`, which ran inside StartRoutine; its
  // timer is still waiting.
  EXPECT_EQ(ca, 1);
  sched.CancelAll(a);
  EXPECT_EQ(sched.Count(), 1u);
  Frames(10);
  EXPECT_EQ(ca, 1);
  EXPECT_EQ(cb, 1);
}

// ---- Cancel -------------------------------------------------------------------------------------

TEST_F(SchedulerTest, CancelBeforeItIsDueStopsATimer) {
  int calls = 0;
  TaskId id = sched.After(0.1f, [&] { ++calls; });
  Frames(3);
  EXPECT_TRUE(sched.IsRunning(id));
  sched.Cancel(id);
  EXPECT_FALSE(sched.IsRunning(id));
  sched.Cancel(id);  // twice, and ids that never existed, are harmless
  sched.Cancel(0);
  sched.Cancel(999999);
  Frames(10);
  EXPECT_EQ(calls, 0);
}

TEST_F(SchedulerTest, TimerCancelsAnotherDueInTheSameFrame) {
  std::vector<int> calls;
  // Declared before the first timer so that its callback can refer to it; the id is filled in
  // before any frame runs. All three timers are due in the same pass, so the cancelled one has to
  // be skipped although its time has come.
  TaskId second = 0;
  sched.After(0.1f, [&] {
    calls.push_back(1);
    sched.Cancel(second);
  });
  second = sched.After(0.1f, [&] { calls.push_back(2); });
  sched.After(0.1f, [&] { calls.push_back(3); });
  Frames(10);
  EXPECT_EQ(calls, (std::vector<int>{1, 3}));
}

TEST_F(SchedulerTest, RoutineCancelsItselfFromInsideItsStep) {
  TaskId self = 0;
  int steps = 0;
  // During the first step `self` is still 0, because StartRoutine has not returned yet. The cancel
  // happens in the third step, when the id is known, and the wait returned after it must be
  // ignored.
  self = sched.StartRoutine([&] {
    if (++steps == 3) sched.Cancel(self);
    return Wait::NextFrame();
  });
  Frames(10);
  EXPECT_EQ(steps, 3);
  EXPECT_FALSE(sched.IsRunning(self));
  EXPECT_EQ(sched.Count(), 0u);
}

TEST_F(SchedulerTest, TimerCancelsItselfAndARoutineWaitingForTheEndOfFrame) {
  TaskId self = 0, routine = 0;
  int steps = 0, fired = 0;
  routine = sched.StartRoutine([&] {
    ++steps;
    return Wait::EndOfFrame();
  });
  self = sched.After(2 * kFrame, [&] {
    ++fired;
    // The timer is cancelled while its own callback runs, which must be harmless. The routine is
    // stopped before its turn at the end of the same frame.
    sched.Cancel(self);
    sched.Cancel(routine);
  });
  Frames(5);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(steps, 2) << "resumed at the end of frame 1, cancelled before the end of frame 2";
}

TEST_F(SchedulerTest, CancelledBeforeUntilIsAskedAgain) {
  int asked = 0;
  // The condition counts how often it is asked and stays false up to 100, so the routine keeps
  // waiting. It is asked once per frame and not when the wait begins, which gives 3 after three
  // frames.
  TaskId id = sched.StartRoutine([&] { return Wait::Until([&] { return ++asked > 100; }); });
  Frames(3);
  sched.Cancel(id);
  Frames(3);
  EXPECT_EQ(asked, 3);
}

}  // namespace
