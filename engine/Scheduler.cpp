#include "engine/Scheduler.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {
// Frame times are floats; 9 frames of 1/60 s must reach 0.15 s.
constexpr double kEpsilon = 1e-6;
}  // namespace

struct Scheduler::Task {
  TaskId id = 0;
  bool routine = false;
  bool dead = false;
  bool bound = false;
  Ref<GameObject> owner;
  const LifeToken* ownerKey = nullptr;
  std::function<void()> fn;  // timer
  RoutineStep step;          // routine
  Wait wait;
  double seconds = 0;
  double elapsed = 0;
  uint64_t armedFrame = 0;  // counts only in frames after this one
};

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
  // Captures may cancel other tasks while they are destroyed: empty the lists first.
  auto tasks = std::move(mTasks);
  auto added = std::move(mAdded);
  mTasks.clear();
  mAdded.clear();
}

uint64_t Scheduler::FrameNow() const {
  if (Engine::HasCurrent()) {
    Engine& e = Engine::Current();
    if (&e.scheduler == this) return e.time.frameCount;
  }
  return mUpdates;
}

Scheduler::Task* Scheduler::FindTask(TaskId id) const {
  // Both lists are in id order: ids only grow and the added ones are joined at the end.
  for (auto* list : {&mTasks, &mAdded}) {
    auto it = std::lower_bound(list->begin(), list->end(), id,
                               [](const std::unique_ptr<Task>& t, TaskId v) { return t->id < v; });
    if (it != list->end() && (*it)->id == id) return it->get();
  }
  return nullptr;
}

bool Scheduler::OwnerLost(const Task& t) const {
  if (!t.bound) return false;
  GameObject* g = t.owner.get();
  if (!g) return true;
  return t.routine && !g->activeInHierarchy();
}

TaskId Scheduler::After(float seconds, std::function<void()> fn, GameObject* owner) {
  if (!fn) return 0;
  if (owner && owner->IsDestroyed()) return 0;
  auto t = std::make_unique<Task>();
  t->id = mNextId++;
  t->fn = std::move(fn);
  t->seconds = std::max(0.0, static_cast<double>(seconds));
  t->armedFrame = FrameNow();
  if (owner) {
    t->bound = true;
    t->owner = owner->SelfRef();
    t->ownerKey = owner->Token().get();
  }
  TaskId id = t->id;
  (mUpdating ? mAdded : mTasks).push_back(std::move(t));
  return id;
}

TaskId Scheduler::StartRoutine(RoutineStep step, GameObject* owner) {
  if (!step) return 0;
  if (owner) {
    if (owner->IsDestroyed()) return 0;
    if (!owner->activeInHierarchy()) {
      Log::Warning("routine not started: object \"" + owner->name + "\" is inactive");
      return 0;
    }
  }
  auto up = std::make_unique<Task>();
  Task& t = *up;
  t.id = mNextId++;
  t.routine = true;
  t.step = std::move(step);
  if (owner) {
    t.bound = true;
    t.owner = owner->SelfRef();
    t.ownerKey = owner->Token().get();
  }
  TaskId id = t.id;
  (mUpdating ? mAdded : mTasks).push_back(std::move(up));
  Resume(t);
  return id;
}

void Scheduler::Resume(Task& t) {
  // Removals wait while a step runs, so the step may cancel its own task.
  ++mUpdating;
  Wait w = t.step();
  if (!t.dead) {
    if (OwnerLost(t))
      t.dead = true;
    else
      Arm(t, std::move(w));
  }
  if (--mUpdating == 0) Join();
}

void Scheduler::Arm(Task& t, Wait w) {
  t.wait = std::move(w);
  t.elapsed = 0;
  t.seconds = std::max(0.0, static_cast<double>(t.wait.seconds));
  t.armedFrame = FrameNow();
  if (t.wait.kind == Wait::Kind::Done) t.dead = true;
}

void Scheduler::Cancel(TaskId id) {
  if (Task* t = FindTask(id)) {
    t->dead = true;
    if (!mUpdating) Join();
  }
}

void Scheduler::CancelAll(GameObject* owner) {
  if (!owner) return;
  const LifeToken* key = owner->Token().get();
  for (auto* list : {&mTasks, &mAdded})
    for (auto& t : *list)
      if (t->bound && t->ownerKey == key) t->dead = true;
  if (!mUpdating) Join();
}

bool Scheduler::IsRunning(TaskId id) const {
  const Task* t = FindTask(id);
  return t && !t->dead && !OwnerLost(*t);
}

size_t Scheduler::Count() const {
  size_t n = 0;
  for (auto* list : {&mTasks, &mAdded})
    for (auto& t : *list)
      if (!t->dead && !OwnerLost(*t)) ++n;
  return n;
}

void Scheduler::Update(float dt) {
  ++mUpdates;
  const uint64_t frame = FrameNow();
  ++mUpdating;
  // Tasks started from here on go to mAdded, so this list keeps its size.
  const size_t n = mTasks.size();
  for (size_t i = 0; i < n; ++i) {
    Task& t = *mTasks[i];
    if (t.dead) continue;
    if (OwnerLost(t)) {
      t.dead = true;
      continue;
    }
    if (t.armedFrame >= frame) continue;
    if (!t.routine) {
      t.elapsed += dt;
      if (t.elapsed + kEpsilon >= t.seconds) {
        t.dead = true;
        auto fn = std::move(t.fn);
        fn();
      }
      continue;
    }
    switch (t.wait.kind) {
      case Wait::Kind::Seconds:
        t.elapsed += dt;
        if (t.elapsed + kEpsilon >= t.seconds) Resume(t);
        break;
      case Wait::Kind::NextFrame:
        Resume(t);
        break;
      case Wait::Kind::Until:
        if (!t.wait.until || t.wait.until()) {
          if (!t.dead && !OwnerLost(t)) Resume(t);
        }
        break;
      case Wait::Kind::EndOfFrame:
      case Wait::Kind::Done:
        break;
    }
  }
  if (--mUpdating == 0) Join();
}

void Scheduler::RunEndOfFrame() {
  // Each task is visited once, so one that waits for the end of the frame again resumes next frame.
  ++mUpdating;
  const size_t n = mTasks.size();
  for (size_t i = 0; i < n; ++i) {
    Task& t = *mTasks[i];
    if (t.dead || !t.routine || t.wait.kind != Wait::Kind::EndOfFrame) continue;
    if (OwnerLost(t)) {
      t.dead = true;
      continue;
    }
    Resume(t);
  }
  if (--mUpdating == 0) Join();
}

void Scheduler::Join() {
  // Dead tasks are destroyed only after the lists are whole again: their captures may start
  // or cancel tasks from their destructors.
  std::vector<std::unique_ptr<Task>> dead;
  size_t w = 0;
  for (size_t r = 0; r < mTasks.size(); ++r) {
    if (mTasks[r]->dead)
      dead.push_back(std::move(mTasks[r]));
    else
      mTasks[w++] = std::move(mTasks[r]);
  }
  mTasks.resize(w);
  for (auto& t : mAdded) (t->dead ? dead : mTasks).push_back(std::move(t));
  mAdded.clear();
}

}  // namespace engine
