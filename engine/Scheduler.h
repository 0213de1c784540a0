#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Ref.h"

namespace engine {

class GameObject;

// What a routine waits for before it is resumed.
struct Wait {
  enum class Kind { Seconds, NextFrame, EndOfFrame, Until, Done };
  Kind kind = Kind::Done;
  float seconds = 0;
  std::function<bool()> until;

  static Wait Seconds(float s) { return Wait{Kind::Seconds, s, {}}; }
  static Wait NextFrame() { return Wait{Kind::NextFrame, 0, {}}; }
  static Wait EndOfFrame() { return Wait{Kind::EndOfFrame, 0, {}}; }
  static Wait Until(std::function<bool()> cond) { return Wait{Kind::Until, 0, std::move(cond)}; }
  static Wait Done() { return Wait{}; }
};

// A routine is a step function called once to start and again each time its wait is over;
// it keeps its own progress (usually a step counter captured in the lambda).
using RoutineStep = std::function<Wait()>;

using TaskId = uint64_t;  // 0 = none

// One-shot timers and frame-by-frame routines, run on the main loop. A task bound to an
// owner object stops silently once the owner is destroyed (or, for routines, deactivated).
// Time is the sum of frame times; a task started in a frame counts from the next frame on,
// so a NextFrame wait begun in frame N resumes in frame N+1 and After(0.15) started before
// a frame of 1/60 s fires in the 9th frame.
class Scheduler {
 public:
  Scheduler();
  ~Scheduler();

  // Calls fn once, `seconds` of frame time from now (in the timer phase of that frame).
  TaskId After(float seconds, std::function<void()> fn, GameObject* owner = nullptr);
  // Runs the first step at once; later steps as their waits end.
  TaskId StartRoutine(RoutineStep step, GameObject* owner = nullptr);
  void Cancel(TaskId id);
  void CancelAll(GameObject* owner);
  bool IsRunning(TaskId id) const;
  size_t Count() const;

  // Timer phase of a frame: advances timers and Seconds/NextFrame/Until routines.
  void Update(float dt);
  // After tweens: resumes routines waiting for the end of the frame.
  void RunEndOfFrame();

 private:
  struct Task;
  std::vector<std::unique_ptr<Task>> mTasks;
  std::vector<std::unique_ptr<Task>> mAdded;  // started during Update; joined after it
  int mUpdating = 0;                          // depth: Update and RunEndOfFrame defer removals while > 0
  TaskId mNextId = 1;
  uint64_t mUpdates = 0;  // frames seen by a scheduler that is not the current engine's
  uint64_t FrameNow() const;
  Task* FindTask(TaskId id) const;
  bool OwnerLost(const Task& t) const;
  void Resume(Task& t);
  void Arm(Task& t, Wait w);
  void Join();
};

}  // namespace engine
