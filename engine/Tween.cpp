/*
 * Animates object properties and caller-supplied setters by moving pooled nodes along their
 * timelines once per Update. A handle carries a slot and a generation, so each call looks its node
 * up afresh and finds nothing once that node is released. Update walks the top-level nodes, Step
 * deals with delay and end, and Goto places a leaf through EvalLeaf or a sequence through SeqGoto
 * and SeqLocal, which call Goto again for the children. Positions are absolute, so a node can be
 * put anywhere, backwards too. Nodes released while a Busy guard is held are recycled when the
 * outermost guard ends.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

// ---- Eases ---------------------------------------------------------------------------------------

float EaseValue(Ease e, float tf) {
  // Both ends are returned exactly, so a finished tween lands on its target value without rounding
  // from the formulas below.
  if (tf <= 0) return 0;
  if (tf >= 1) return 1;
  const double t = tf;
  constexpr double kPi = 3.14159265358979323846;
  constexpr double c1 = 1.70158, c2 = c1 * 1.525, c3 = c1 + 1;
  double v = t;
  switch (e) {
    case Ease::Linear:
      v = t;
      break;
    case Ease::InQuad:
      v = t * t;
      break;
    case Ease::OutQuad:
      v = 1 - (1 - t) * (1 - t);
      break;
    case Ease::InOutQuad:
      // The halves meet at t = 0.5: 2 * 0.25 from below, 1 - 1 / 2 from above. The other InOut
      // powers join at 0.5 in the same way.
      v = t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
      break;
    case Ease::InCubic:
      v = t * t * t;
      break;
    case Ease::OutCubic:
      v = 1 - std::pow(1 - t, 3);
      break;
    case Ease::InOutCubic:
      v = t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
      break;
    case Ease::InQuart:
      v = t * t * t * t;
      break;
    case Ease::OutQuart:
      v = 1 - std::pow(1 - t, 4);
      break;
    case Ease::InOutQuart:
      v = t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2;
      break;
    case Ease::InQuint:
      v = std::pow(t, 5);
      break;
    case Ease::OutQuint:
      v = 1 - std::pow(1 - t, 5);
      break;
    case Ease::InOutQuint:
      v = t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2;
      break;
    case Ease::InSine:
      v = 1 - std::cos(t * kPi / 2);
      break;
    case Ease::OutSine:
      v = std::sin(t * kPi / 2);
      break;
    case Ease::InOutSine:
      v = -(std::cos(kPi * t) - 1) / 2;
      break;
    case Ease::InBack:
      // Leaves the 0..1 range: t = 0.5 gives 2.70158 * 0.125 - 1.70158 * 0.25, about -0.088, so
      // the value first backs away from its target. Code that uses an eased value as an index or a
      // time has to clamp it.
      v = c3 * t * t * t - c1 * t * t;
      break;
    case Ease::OutBack:
      v = 1 + c3 * std::pow(t - 1, 3) + c1 * std::pow(t - 1, 2);
      break;
    case Ease::InOutBack:
      v = t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                  : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
      break;
  }
  return static_cast<float>(v);
}

// ---- Store ---------------------------------------------------------------------------------------

namespace {

// Frame times are floats; the sum of 60 frames of 1/60 s must reach 1 s.
constexpr double kEpsilon = 1e-6;

// Selects the field a leaf drives: Startup reads the start value by it and EvalLeaf writes by it,
// so a new entry needs a case in both. Sequences keep None.
enum class Prop { None, Move, LocalMove, Scale, Rotate, Shake, Fill, Colour, FadeImage, FadeText, Float };

// Fixed generator for shakes when no engine is running.
constexpr uint64_t kShakeSeed = 0x5eed5eedULL;

}  // namespace

// Nodes sit behind unique_ptr and their slots are recycled rather than deleted, so a Node* stays
// valid when the pool grows. Whether it still means the same tween is told by the generation.
struct TweenManager::Impl {
  struct Node;
  struct Child {
    Node* node = nullptr;  // a tween or sequence, owned by the sequence; null for a callback
    std::function<void()> fn;
    // Start in seconds inside one loop of the sequence.
    double at = 0;
  };

  struct Node {
    uint32_t slot = 0;
    // Raised each time the slot is recycled, which makes older ids and entries stop matching.
    uint32_t gen = 1;
    bool alive = false;
    bool isSeq = false;
    Node* parent = nullptr;  // the owning sequence

    // Target: raw pointers are read only while the life token says the object exists.
    Prop prop = Prop::None;
    // False for sequences and for a Float without an owner; these have no target to lose.
    bool bound = false;
    std::weak_ptr<LifeToken> life;
    const LifeToken* key = nullptr;  // the object, for KillTweensOf
    GameObject* go = nullptr;
    Image* img = nullptr;
    Text* txt = nullptr;
    std::function<void(float)> setter;
    // Entries of from and to in use: 3 for vectors, 4 for a colour, 1 for the other leaves.
    int dims = 0;
    float from[4] = {0, 0, 0, 0}, to[4] = {0, 0, 0, 0};
    // The caller gave the start value, so Startup must not read one from the target.
    bool fixedFrom = false;
    float strength = 0;
    int vibrato = 10;
    std::vector<float> shake;  // rotation path of a shake, start angle at both ends

    // Length of one loop; a sequence's grows as children, intervals and nested sequences are
    // added.
    double duration = 0;
    double delay = 0, delayElapsed = 0;
    bool delayDone = false;
    Ease ease = Ease::OutQuad;
    // Negative means endless.
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    bool started = false;
    double pos = 0;  // position on the tween's own timeline, loops included, delay excluded
    // Frame of creation; Update steps the node only in later frames.
    uint64_t born = 0;
    std::function<void()> onComplete;

    // Sequences.
    std::vector<Child> children;
    // Where the next Join goes: the start of the last appended child, interval or callback.
    double lastInsert = 0;
    double lastLocal = -1;  // position inside the current loop; -1 = before the start
    // Index of the loop the sequence is in, from 0.
    int leg = 0;

    // Generation in the high 32 bits, slot in the low ones: slot 5 in generation 2 is 0x200000005.
    // Lookup takes it apart again.
    uint64_t Id() const { return (static_cast<uint64_t>(gen) << 32) | slot; }
    // Length with loops but without delay: 0.5 s in 3 loops is 1.5. Infinity keeps the end test in
    // Step from succeeding for endless loops. Zero duration is tested first, so an endless tween
    // of no length still ends on its first step.
    double Full() const {
      if (duration <= 0) return 0;
      if (loops < 0) return INFINITY;
      return duration * loops;
    }
  };

  TweenManager* owner = nullptr;
  std::vector<std::unique_ptr<Node>> slots;
  std::vector<uint32_t> freeSlots;
  // Dead nodes whose slots cannot be handed out yet.
  std::vector<Node*> pendingFree;
  // The generation under which the node was listed; a recycled slot no longer matches it, so the
  // stale entry is skipped instead of driving a stranger's tween.
  struct Entry {
    Node* node;
    uint32_t gen;
  };
  std::vector<Entry> active;  // top-level nodes in creation order
  int busy = 0;               // frees wait while callbacks may still hold nodes
  uint64_t updates = 0;
  int tweenCap = 200, seqCap = 50;
  int liveTweens = 0, liveSeqs = 0;
  bool warnedTweens = false, warnedSeqs = false;
  Random shakeRandom{kShakeSeed};

  // Guards nest, and only the outermost one frees. A callback that calls KillAll during Update
  // therefore leaves the nodes that Update and SeqLocal still refer to in place.
  struct Busy {
    Impl& m;
    explicit Busy(Impl& i) : m(i) { ++m.busy; }
    ~Busy() {
      if (--m.busy == 0) m.FlushFrees();
    }
  };

  // Alloc stamps born with this clock and Update compares against it, so both must ask here. A
  // manager that is not the current engine's counts its own updates.
  uint64_t FrameNow() const {
    if (Engine::HasCurrent()) {
      Engine& e = Engine::Current();
      if (&e.tweens == owner) return e.time.frameCount;
    }
    return updates;
  }

  // Only grows the pool; a count below the present size adds nothing. The descending sort matters
  // because Alloc takes from the back.
  void Reserve(int count) {
    while (static_cast<int>(slots.size()) < count) {
      auto n = std::make_unique<Node>();
      n->slot = static_cast<uint32_t>(slots.size());
      freeSlots.push_back(n->slot);
      slots.push_back(std::move(n));
    }
    // Hand out low slots first.
    std::sort(freeSlots.begin(), freeSlots.end(), std::greater<uint32_t>());
  }

  // The capacities limit nothing: going over one logs a single warning and the node is handed out
  // all the same. Recycled nodes were reset by FlushFrees, so only the fields that differ from the
  // defaults are set.
  Node* Alloc(bool seq) {
    int& live = seq ? liveSeqs : liveTweens;
    ++live;
    if (live > (seq ? seqCap : tweenCap)) {
      bool& warned = seq ? warnedSeqs : warnedTweens;
      if (!warned) {
        warned = true;
        Log::Warning(std::string("tweens: more than ") + std::to_string(seq ? seqCap : tweenCap) +
                     (seq ? " sequences" : " tweens") + " alive; growing past the set capacity");
      }
    }
    // Grows by half plus one: 250 slots become 376, and an empty pool gets its first slot.
    if (freeSlots.empty()) Reserve(static_cast<int>(slots.size()) + 1 + static_cast<int>(slots.size()) / 2);
    uint32_t s = freeSlots.back();
    freeSlots.pop_back();
    Node* n = slots[s].get();
    n->alive = true;
    n->isSeq = seq;
    // A sequence's ease bends the clock of all its children, hence Linear unless asked otherwise.
    n->ease = seq ? Ease::Linear : Ease::OutQuad;
    n->born = FrameNow();
    // Every node is listed as top-level at first; once Insert gives it a parent, Update skips it
    // and Compact drops it.
    active.push_back({n, n->gen});
    return n;
  }

  // A released node is refused at once, even while its slot still waits in pendingFree.
  Node* Lookup(uint64_t id) const {
    uint32_t s = static_cast<uint32_t>(id & 0xffffffffu);
    uint32_t g = static_cast<uint32_t>(id >> 32);
    if (s >= slots.size()) return nullptr;
    Node* n = slots[s].get();
    return (n->alive && n->gen == g) ? n : nullptr;
  }

  // Marks a node and everything it owns dead; the slots are reused once no callback runs.
  void Release(Node& n) {
    // A node can be released by a callback and then again by its parent; the second call must not
    // lower the counts or queue the slot twice.
    if (!n.alive) return;
    n.alive = false;
    --(n.isSeq ? liveSeqs : liveTweens);
    for (auto& c : n.children)
      if (c.node) Release(*c.node);
    pendingFree.push_back(&n);
    // With no guard held the node is reset here, so a caller must not use it afterwards.
    if (!busy) FlushFrees();
  }

  void FlushFrees() {
    // Destroying a capture can release further nodes; they gather in pendingFree and are handled
    // in the next round.
    while (!pendingFree.empty()) {
      auto batch = std::move(pendingFree);
      pendingFree.clear();
      // Destroying captures may reach the manager again: keep them until the slots are back.
      std::vector<std::function<void()>> fns;
      std::vector<std::function<void(float)>> setters;
      for (Node* n : batch) {
        fns.push_back(std::move(n->onComplete));
        setters.push_back(std::move(n->setter));
        for (auto& c : n->children) fns.push_back(std::move(c.fn));
        // The new generation cuts off handles and entries that still name this slot. It skips 0
        // when it wraps round.
        uint32_t slot = n->slot, gen = n->gen + 1;
        if (gen == 0) gen = 1;
        std::vector<Child> keepChildren = std::move(n->children);
        std::vector<float> keepShake = std::move(n->shake);
        keepChildren.clear();
        keepShake.clear();
        *n = Node();
        n->slot = slot;
        n->gen = gen;
        n->children = std::move(keepChildren);  // keeps its capacity
        n->shake = std::move(keepShake);
        freeSlots.push_back(slot);
      }
      // Without this, a Release from a capture's destructor would enter FlushFrees again from
      // inside itself.
      ++busy;
      fns.clear();
      setters.clear();
      --busy;
    }
  }

  static bool TargetAlive(const Node& n) {
    // An expired token and one marked not alive both count as a lost target.
    if (!n.bound) return true;
    auto t = n.life.lock();
    return t && t->alive;
  }

  // Only the outermost node has a delay of its own, since Insert turns a child's delay into its
  // start offset.
  Node* Root(Node* n) const {
    while (n->parent) n = n->parent;
    return n;
  }

  // ---- Leaf tweens ----

  void Startup(Node& n) {
    // Runs at the first evaluation, not at creation, so a delayed tween or a later child of a
    // sequence starts from wherever its target is by then.
    n.started = true;
    if (n.fixedFrom) return;
    auto set3 = [&](const Vec3& v) {
      n.from[0] = v.x;
      n.from[1] = v.y;
      n.from[2] = v.z;
    };
    switch (n.prop) {
      case Prop::Move:
        set3(n.go->WorldPosition());
        break;
      case Prop::LocalMove:
        set3(n.go->localPosition);
        break;
      case Prop::Scale:
        set3(n.go->localScale);
        break;
      case Prop::Rotate:
        n.from[0] = n.go->localRotation;
        break;
      case Prop::Shake: {
        float base = n.go->localRotation;
        n.from[0] = n.to[0] = base;
        // Vibrato is per second: 10 over 0.5 s gives 5 points, which makes 4 swings between the
        // two resting entries, so 5 segments. The minimum of 2 leaves one swing and keeps points -
        // 1 from being 0 in the decay.
        int points = std::max(2, static_cast<int>(n.vibrato * n.duration));
        // With an engine running the shake draws from its generator, once for the first side and
        // once per swing, and so advances that sequence.
        Random& rng = Engine::HasCurrent() ? Engine::Current().random : shakeRandom;
        n.shake.clear();
        n.shake.push_back(base);
        float sign = rng.Value() < 0.5f ? -1.0f : 1.0f;
        for (int i = 1; i < points; ++i) {
          // Alternating sides, each swing weaker than the last.
          float decay = 1.0f - static_cast<float>(i - 1) / static_cast<float>(points - 1);
          // With 5 points and strength 20 the limits are 20, 15, 10 and 5 degrees, each then
          // scaled by the random factor.
          float mag = n.strength * decay * rng.Range(0.5f, 1.0f);
          n.shake.push_back(base + sign * mag);
          sign = -sign;
        }
        n.shake.push_back(base);
        break;
      }
      case Prop::Fill:
        n.from[0] = n.img->fillAmount;
        break;
      case Prop::Colour: {
        const Color& c = n.img->color;
        n.from[0] = c.r;
        n.from[1] = c.g;
        n.from[2] = c.b;
        n.from[3] = c.a;
        break;
      }
      case Prop::FadeImage:
        n.from[0] = n.img->color.a;
        break;
      case Prop::FadeText:
        n.from[0] = n.txt->color.a;
        break;
      case Prop::Float:
      case Prop::None:
        break;
    }
  }

  // Sets the target to its value at position u of the tween's timeline. False when the target is gone.
  bool EvalLeaf(Node& n, double u) {
    // Must come before Startup, which reads through the raw pointers as well.
    if (!TargetAlive(n)) return false;
    if (!n.started) Startup(n);
    int k = 0;
    double t = 1;
    const double full = n.Full();
    if (n.duration <= 0) {
      // A tween of no length goes straight to the end of its last loop (t stays 1). With Yoyo and
      // 2 loops that is k = 1, a way back, so it ends at the start value.
      k = n.loops > 0 ? n.loops - 1 : 0;
    } else if (u >= full) {
      // The end belongs to the last loop: 3 loops of 1 s at u = 3 give k = 2 and t = 1, where the
      // floor below would give k = 3 and t = 0, a jump back to the start.
      k = n.loops - 1;
    } else {
      // With duration 0.5, u = 1.2 is loop 2 at t = (1.2 - 1) / 0.5 = 0.4.
      double kf = std::floor(u / n.duration);
      k = static_cast<int>(kf);
      t = (u - kf * n.duration) / n.duration;
    }
    // Odd loops run the same curve backwards in time, so the ease is mirrored as well.
    const bool back = n.loopType == LoopType::Yoyo && (k % 2) == 1;
    const float e = EaseValue(n.ease, static_cast<float>(back ? 1 - t : t));
    // Each Incremental loop adds the whole distance once more: from 0 to 10 in loop 2 at e = 0.5
    // is 5 + 20 = 25.
    const float inc = n.loopType == LoopType::Incremental ? static_cast<float>(k) : 0.0f;
    float v[4];
    if (n.prop == Prop::Shake) {
      const int segs = static_cast<int>(n.shake.size()) - 1;
      // The clamp keeps overshooting eases inside the path. With 5 segments e = 0.5 gives x = 2.5,
      // halfway between entries 2 and 3; e = 1 gives i = 4 and f = 1, which returns the last entry
      // exactly.
      float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(segs);
      int i = std::min(static_cast<int>(x), segs - 1);
      float f = x - static_cast<float>(i);
      v[0] = f >= 1 ? n.shake[i + 1] : n.shake[i] * (1 - f) + n.shake[i + 1] * f;
    } else {
      for (int d = 0; d < n.dims; ++d) {
        float a = n.from[d], b = n.to[d];
        // In this form e = 1 yields b itself, which a + (b - a) * e need not do in floats.
        v[d] = a * (1 - e) + b * e + (b - a) * inc;
      }
    }
    switch (n.prop) {
      case Prop::Move:
        n.go->SetWorldPosition(Vec3(v[0], v[1], v[2]));
        break;
      case Prop::LocalMove:
        n.go->localPosition = Vec3(v[0], v[1], v[2]);
        break;
      case Prop::Scale:
        n.go->localScale = Vec3(v[0], v[1], v[2]);
        break;
      case Prop::Rotate:
      case Prop::Shake:
        n.go->localRotation = v[0];
        break;
      case Prop::Fill:
        n.img->fillAmount = v[0];
        break;
      case Prop::Colour:
        n.img->color = Color{v[0], v[1], v[2], v[3]};
        break;
      case Prop::FadeImage:
        // Touches alpha alone, so it can run beside code that sets r, g and b; Colour above
        // overwrites all four.
        n.img->color.a = v[0];
        break;
      case Prop::FadeText:
        n.txt->color.a = v[0];
        break;
      case Prop::Float:
        // Frees wait while the manager is busy, so the setter may kill its own tween.
        if (n.setter) n.setter(v[0]);
        break;
      case Prop::None:
        break;
    }
    return true;
  }

  // ---- Sequences ----

  double LegLocal(const Node& s, int leg, double offset) const {
    // Turns an offset within one loop into the time at which children are placed. A Yoyo way back
    // mirrors it: duration 2, leg 1, offset 0.5 gives t = 0.25, then 0.75, so 1.5.
    double t = s.duration > 0 ? offset / s.duration : 1;
    bool back = s.loopType == LoopType::Yoyo && (leg % 2) == 1;
    if (back) t = 1 - t;
    // Linear stays in double so that children and callbacks land on their exact frames.
    double e = s.ease == Ease::Linear ? t : EaseValue(s.ease, static_cast<float>(t));
    // Overshooting eases are cut off here, so children see no time outside the loop.
    return std::clamp(e * s.duration, 0.0, s.duration);
  }

  int LegOf(const Node& s, double x) const {
    if (s.duration <= 0) return 0;
    int k = static_cast<int>(std::floor(x / s.duration));
    // The end counts as part of the last loop: 3 loops of 1 s at x = 3 give 2.
    if (s.loops > 0) k = std::min(k, s.loops - 1);
    return std::max(k, 0);
  }

  // Moves a node (tween or sequence) to position u of its timeline. False when a target is gone.
  bool Goto(Node& n, double u, bool callbacks) {
    // The callbacks flag does not reach leaves: a Float setter runs either way, and a leaf's
    // onComplete is left to Step, KillNode or SeqLocal.
    if (!n.isSeq) {
      n.pos = u;
      return EvalLeaf(n, u);
    }
    return SeqGoto(n, u, callbacks);
  }

  // Plays every loop between the present one and the target in turn, so a long frame skips no
  // callback. With duration 1, going from loop 0 to u = 2.5 finishes loop 0, plays loop 1 whole
  // and loop 2 up to 0.5.
  bool SeqGoto(Node& s, double u, bool cb) {
    if (!s.started) {
      s.started = true;
      s.lastLocal = -1;
      s.leg = 0;
    }
    if (s.duration <= 0) {
      s.pos = u;
      return SeqLocal(s, 0, cb);
    }
    const int from = s.leg, to = LegOf(s, u);
    // Incremental counts as a restart too; a sequence does not shift its children per loop.
    const bool restart = s.loopType != LoopType::Yoyo;
    if (to >= from) {
      for (int k = from; k <= to; ++k) {
        if (k > from) {
          s.leg = k;
          if (restart) {
            // Puts the children back to their start silently. Resetting lastLocal then lets
            // callbacks at time 0 fire again in the new loop.
            if (!SeqLocal(s, 0, false)) return false;
            s.lastLocal = -1;
          }
        }
        double off = k == to ? u - k * s.duration : s.duration;
        if (!SeqLocal(s, LegLocal(s, k, off), cb)) return false;
        // A callback killed the sequence. That is not a lost target, hence true; Step sees the
        // dead node and leaves it alone.
        if (!s.alive) return true;
      }
    } else {
      // Backward moves come from an enclosing sequence that rewinds or is on a Yoyo way back.
      // Loops are passed from high to low, each from its end.
      for (int k = from; k >= to; --k) {
        if (k < from) {
          s.leg = k;
          if (restart && !SeqLocal(s, s.duration, false)) return false;
        }
        double off = k == to ? u - k * s.duration : 0;
        if (!SeqLocal(s, LegLocal(s, k, off), cb)) return false;
        if (!s.alive) return true;
      }
    }
    s.leg = to;
    s.pos = u;
    return true;
  }

  // Puts every child of a sequence where position `at` of one loop has it.
  bool SeqLocal(Node& s, double at, bool cb) {
    const double old = s.lastLocal;
    // The old position is kept aside, since the callback test below needs both ends of the move.
    s.lastLocal = at;
    auto& kids = s.children;
    // Children not reached yet go back to their start, the later ones first, so that of two
    // tweens on one property the earlier one decides.
    for (size_t i = kids.size(); i-- > 0;) {
      Node* c = kids[i].node;
      // A child that has not started is left alone, so its start value is still read when its turn
      // comes.
      if (!c || kids[i].at <= at + kEpsilon || !c->started || c->pos == 0) continue;
      if (!Goto(*c, 0, cb)) return false;
      if (!s.alive) return true;
    }
    for (size_t i = 0; i < kids.size(); ++i) {
      const double p = kids[i].at;
      Node* c = kids[i].node;
      if (!c) {
        // The point just left is excluded and the one reached is included. A callback at 1 fires
        // when moving from 0.9 to 1.0, and not again from 1.0 to 1.1. The start value -1 lets one
        // at 0 fire.
        bool crossed = at >= old ? (old + kEpsilon < p && p <= at + kEpsilon)
                                 : (at - kEpsilon <= p && p < old - kEpsilon);
        if (cb && crossed && kids[i].fn) {
          // Copied, not moved, because the next loop fires it again.
          auto fn = kids[i].fn;
          fn();
          if (!s.alive) return true;
        }
        continue;
      }
      if (p > at + kEpsilon) continue;
      const double full = c->Full();
      // Time since the child's start, snapped to its full length within kEpsilon so that summed
      // frame times end it in the expected frame. A 0.5 s child at 1 stands at 0.2 when the
      // sequence is at 1.2.
      const double u = at - p + kEpsilon >= full ? full : std::max(0.0, at - p);
      // A finished child writes nothing more, so it does not overwrite a later child on the same
      // property.
      if (c->started && u == c->pos) continue;
      // The -1 lets a child of zero length pass the test before < full and report its completion.
      const double before = c->started ? c->pos : -1;
      if (!Goto(*c, u, cb)) return false;
      if (!s.alive) return true;
      // Only the step that reaches the end from before it counts; moving back does not. The
      // callback is copied, since the child may play again in another loop.
      if (cb && before < full && u >= full && c->onComplete) {
        auto fn = c->onComplete;
        fn();
        if (!s.alive) return true;
      }
    }
    return true;
  }

  // ---- Running ----

  void Complete(Node& n) {
    auto fn = std::move(n.onComplete);
    // Releasing before the call means the tween already reads as inactive inside its own callback,
    // and killing it there has no effect.
    Release(n);
    if (fn) fn();
  }

  void Step(Node& n, double dt) {
    if (!n.delayDone) {
      n.delayElapsed += dt;
      if (n.delayElapsed + kEpsilon < n.delay) return;
      n.delayDone = true;
      // Time beyond the delay is passed on: with a delay of 0.5 and 0.52 elapsed, the tween starts
      // at 0.02.
      dt = std::max(0.0, n.delayElapsed - n.delay);
    }
    const double full = n.Full();
    double target = n.pos + dt;
    bool done = false;
    // Snaps to the exact end, so the last evaluation uses the full length and not a sum slightly
    // off it.
    if (target + kEpsilon >= full) {
      target = full;
      done = true;
    }
    if (!Goto(n, target, true)) {
      Release(n);  // a target was destroyed: no callback
      return;
    }
    // A setter or callback may have killed the node during Goto; its onComplete is then not run.
    if (n.alive && done) Complete(n);
  }

  // Without complete the target stays where it is and no callback runs. With it the target jumps
  // to its end and the node's own onComplete runs, but callbacks and child completions inside a
  // sequence stay silent.
  void KillNode(Node& n, bool complete) {
    if (!n.alive) return;
    if (n.parent) {
      Log::Warning("tweens: a tween inside a sequence is killed with its sequence");
      return;
    }
    if (!complete) {
      Release(n);
      return;
    }
    // A setter run by Goto may kill this very node, which must outlast the alive test below.
    Busy b(*this);
    n.delayDone = true;
    // Full() has to be finite before Goto: at pos 2.3 with duration 1, loops becomes 3 and the end
    // is 3.
    if (n.loops < 0) {
      // Endless: it ends with the loop it is in.
      n.loops = n.duration > 0 ? static_cast<int>(std::floor(n.pos / n.duration)) + 1 : 1;
    }
    if (!Goto(n, n.Full(), false)) {
      Release(n);
      return;
    }
    if (n.alive) Complete(n);
  }

  // Keeps the creation order, which is the order of updates and so decides which of two tweens on
  // one property writes last.
  void Compact() {
    size_t w = 0;
    for (size_t r = 0; r < active.size(); ++r) {
      Entry e = active[r];
      if (e.node->alive && e.node->gen == e.gen && !e.node->parent) active[w++] = e;
    }
    active.resize(w);
  }

  // Append (join = false) or Join a fresh tween to a sequence that has not started.
  void Insert(Node* seq, Node* child, bool join) {
    if (!seq || !seq->isSeq) {
      Log::Warning("tweens: Append/Join need a sequence");
      return;
    }
    if (seq->started) {
      Log::Warning("tweens: a sequence cannot grow once it has started");
      return;
    }
    if (!child) return;
    bool cycle = false;
    // Searches upwards from the sequence, so it cannot be added to itself or to something nested
    // in it; Root would otherwise loop forever.
    for (Node* p = seq; p; p = p->parent)
      if (p == child) cycle = true;
    if (cycle || child->parent || child->started || child->delayElapsed > 0) {
      Log::Warning("tweens: only a fresh tween that is in no sequence can be added to one");
      return;
    }
    // An endless child would make the sequence's own duration infinite.
    if (child->loops < 0) {
      Log::Warning("tweens: endless loops inside a sequence run once");
      child->loops = 1;
    }
    // After appending A (1 s) and B (0.5 s), Join starts its child at 1 together with B, while
    // Append starts it at 1.5.
    const double at = join ? seq->lastInsert : seq->duration;
    seq->lastInsert = at;
    const double start = at + child->delay;  // a delay set before adding shifts it
    child->delay = 0;
    child->delayDone = true;
    child->parent = seq;
    // A joined child can outlast the rest: one of 2 s at 1 lifts a duration of 1.5 to 3. The
    // child's loops are counted here, which is why SetLoops refuses a tween that has a parent.
    seq->duration = std::max(seq->duration, start + child->Full());
    Child c;
    c.node = child;
    c.at = start;
    seq->children.push_back(std::move(c));
  }

  TweenHandle MakeHandle(Node* n) { return n ? TweenHandle(owner, n->Id()) : TweenHandle(); }

  Node* NewTween(Prop prop, GameObject* go, float duration) {
    Node* n = Alloc(false);
    n->prop = prop;
    // A negative duration becomes 0, which ends the tween on its first step.
    n->duration = std::max(0.0f, duration);
    if (go) {
      n->go = go;
      n->bound = true;
      n->life = go->Token();
      n->key = go->Token().get();
    }
    return n;
  }

  Node* NewComponentTween(Prop prop, Component* c, float duration) {
    Node* n = Alloc(false);
    n->prop = prop;
    n->duration = std::max(0.0f, duration);
    n->bound = true;
    n->life = c->Token();
    // The life token is the component's, so destroying the component alone ends the tween. The key
    // is its object's, so that KillTweensOf finds it.
    n->key = c->gameObject() ? c->gameObject()->Token().get() : c->Token().get();
    return n;
  }
};

// ---- TweenManager --------------------------------------------------------------------------------

TweenManager::TweenManager() : mImpl(std::make_unique<Impl>()) {
  mImpl->owner = this;
  // 200 + 50 slots are made up front.
  mImpl->Reserve(mImpl->tweenCap + mImpl->seqCap);
}

TweenManager::~TweenManager() = default;

// Lowering a capacity frees nothing and stops nothing; it moves the point of the warning, which
// may then appear again.
void TweenManager::SetCapacity(int tweens, int sequences) {
  mImpl->tweenCap = std::max(0, tweens);
  mImpl->seqCap = std::max(0, sequences);
  mImpl->warnedTweens = mImpl->warnedSeqs = false;
  mImpl->Reserve(mImpl->tweenCap + mImpl->seqCap);
  mImpl->active.reserve(mImpl->tweenCap + mImpl->seqCap);
}

int TweenManager::TweenCapacity() const {
  return mImpl->tweenCap;
}
int TweenManager::SequenceCapacity() const {
  return mImpl->seqCap;
}

TweenHandle TweenManager::Move(GameObject* go, Vec3 worldTarget, float duration) {
  // A missing or destroyed target gives a default handle and takes no slot. The other factories do
  // the same, except that Float accepts a null owner.
  if (!go || go->IsDestroyed()) return {};
  auto* n = mImpl->NewTween(Prop::Move, go, duration);
  n->dims = 3;
  n->to[0] = worldTarget.x;
  n->to[1] = worldTarget.y;
  n->to[2] = worldTarget.z;
  return mImpl->MakeHandle(n);
}

TweenHandle TweenManager::LocalMove(GameObject* go, Vec3 localTarget, float duration) {
  if (!go || go->IsDestroyed()) return {};
  auto* n = mImpl->NewTween(Prop::LocalMove, go, duration);
  n->dims = 3;
  n->to[0] = localTarget.x;
  n->to[1] = localTarget.y;
  n->to[2] = localTarget.z;
  return mImpl->MakeHandle(n);
}

TweenHandle TweenManager::Scale(GameObject* go, Vec3 target, float duration) {
  if (!go || go->IsDestroyed()) return {};
  auto* n = mImpl->NewTween(Prop::Scale, go, duration);
  n->dims = 3;
  n->to[0] = target.x;
  n->to[1] = target.y;
  n->to[2] = target.z;
  return mImpl->MakeHandle(n);
}

// Angles are blended as plain numbers, not the shorter way round: from 350 to 10 turns back
// through 180.
TweenHandle TweenManager::Rotate(GameObject* go, float targetDegrees, float duration) {
  if (!go || go->IsDestroyed()) return {};
  auto* n = mImpl->NewTween(Prop::Rotate, go, duration);
  n->dims = 1;
  n->to[0] = targetDegrees;
  return mImpl->MakeHandle(n);
}

TweenHandle TweenManager::ShakeRotation(GameObject* go, float duration, float strength, int vibrato) {
  if (!go || go->IsDestroyed()) return {};
  auto* n = mImpl->NewTween(Prop::Shake, go, duration);
  n->dims = 1;
  n->strength = strength;
  n->vibrato = std::max(1, vibrato);
  return mImpl->MakeHandle(n);
}

TweenHandle TweenManager::Fill(Image* img, float target, float duration) {
  if (!img || !img->Token()->alive) return {};
  auto* n = mImpl->NewComponentTween(Prop::Fill, img, duration);
  n->img = img;
  n->dims = 1;
  n->to[0] = target;
  return mImpl->MakeHandle(n);
}

TweenHandle TweenManager::ColorTo(Image* img, Color target, float duration) {
  if (!img || !img->Token()->alive) return {};
  auto* n = mImpl->NewComponentTween(Prop::Colour, img, duration);
  n->img = img;
  n->dims = 4;
  n->to[0] = target.r;
  n->to[1] = target.g;
  n->to[2] = target.b;
  n->to[3] = target.a;
  return mImpl->MakeHandle(n);
}

TweenHandle TweenManager::Fade(Image* img, float alpha, float duration) {
  if (!img || !img->Token()->alive) return {};
  auto* n = mImpl->NewComponentTween(Prop::FadeImage, img, duration);
  n->img = img;
  n->dims = 1;
  n->to[0] = alpha;
  return mImpl->MakeHandle(n);
}

TweenHandle TweenManager::Fade(Text* txt, float alpha, float duration) {
  if (!txt || !txt->Token()->alive) return {};
  auto* n = mImpl->NewComponentTween(Prop::FadeText, txt, duration);
  n->txt = txt;
  n->dims = 1;
  n->to[0] = alpha;
  return mImpl->MakeHandle(n);
}

TweenHandle TweenManager::Float(float from, float to, float duration, std::function<void(float)> setter,
                                GameObject* owner) {
  if (owner && owner->IsDestroyed()) return {};
  auto* n = mImpl->NewTween(Prop::Float, owner, duration);
  n->dims = 1;
  n->from[0] = from;
  n->to[0] = to;
  // Without an owner nothing ends the tween but its own end or a kill, so the setter's captures
  // must live that long.
  n->fixedFrom = true;
  n->setter = std::move(setter);
  return mImpl->MakeHandle(n);
}

// Fill it before its first step: an empty sequence has no length and completes there.
TweenHandle TweenManager::Sequence() {
  return mImpl->MakeHandle(mImpl->Alloc(true));
}

void TweenManager::KillAll(bool complete) {
  Impl::Busy b(*mImpl);
  // A copy, because completion callbacks may start tweens; those new ones are not killed.
  std::vector<Impl::Entry> list = mImpl->active;
  for (auto& e : list)
    if (e.node->alive && e.node->gen == e.gen && !e.node->parent) mImpl->KillNode(*e.node, complete);
}

// Sequences are passed over, and so are the tweens inside them, even those that drive this object.
// The result counts only top-level tweens.
int TweenManager::KillTweensOf(GameObject* go, bool complete) {
  if (!go) return 0;
  Impl::Busy b(*mImpl);
  const LifeToken* key = go->Token().get();
  std::vector<Impl::Entry> list = mImpl->active;
  int killed = 0;
  for (auto& e : list) {
    Impl::Node* n = e.node;
    if (!n->alive || n->gen != e.gen || n->parent || n->isSeq || n->key != key) continue;
    mImpl->KillNode(*n, complete);
    ++killed;
  }
  return killed;
}

// Waiting tweens count too; a sequence counts as one, whatever it holds.
int TweenManager::ActiveCount() const {
  int n = 0;
  for (auto& e : mImpl->active)
    if (e.node->alive && e.node->gen == e.gen && !e.node->parent) ++n;
  return n;
}

void TweenManager::Update(float dt) {
  Impl& m = *mImpl;
  ++m.updates;
  const uint64_t frame = m.FrameNow();
  {
    // This scope ends before Compact, so nodes released while captures are destroyed are dropped
    // from the list as well.
    Impl::Busy b(m);
    // Tweens made from here on are appended; they start counting next frame anyway.
    const size_t count = m.active.size();
    for (size_t i = 0; i < count; ++i) {
      // Copied, since a callback that creates a tween may reallocate the list; the node itself
      // does not move.
      Impl::Entry e = m.active[i];
      Impl::Node& n = *e.node;
      if (!n.alive || n.gen != e.gen || n.parent) continue;
      if (n.born >= frame) continue;
      m.Step(n, dt);
    }
  }
  m.Compact();
}

// ---- TweenHandle ---------------------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(Ease e) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  // Also accepted midway: the next step reads the new curve at the same position, so the value may
  // jump.
  if (n) n->ease = e;
  return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  if (!n) return *this;
  if (n->parent || n->started || n->delayDone) {
    Log::Warning("tweens: a delay can be set only before a tween starts and outside a sequence");
    return *this;
  }
  // A delay still running can be changed, and the time already waited counts towards the new one.
  n->delay = std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  if (!n) return *this;
  if (n->parent) {
    Log::Warning("tweens: loops of a tween inside a sequence are fixed when it is added");
    return *this;
  }
  // Any negative count means endless, and 0 becomes 1.
  n->loops = loops < 0 ? -1 : std::max(1, loops);
  n->loopType = type;
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  // Replaces an earlier callback; there is one per node.
  if (n) n->onComplete = std::move(fn);
  return *this;
}

void TweenHandle::Kill(bool complete) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  if (n) mMgr->mImpl->KillNode(*n, complete);
}

bool TweenHandle::IsActive() const {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  return n != nullptr;
}

bool TweenHandle::IsPlaying() const {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  if (!n) return false;
  n = mMgr->mImpl->Root(n);
  // A child answers for its outermost sequence, so it reads as playing even before its own turn.
  return n->delayDone || n->delay <= 0;
}

TweenHandle& TweenHandle::Append(TweenHandle t) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  if (!mMgr) return *this;
  // A handle from another manager becomes null here, and Insert then adds nothing.
  TweenManager::Impl::Node* c = t.mMgr == mMgr ? mMgr->mImpl->Lookup(t.mId) : nullptr;
  mMgr->mImpl->Insert(n, c, false);
  return *this;
}

TweenHandle& TweenHandle::Join(TweenHandle t) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  if (!mMgr) return *this;
  TweenManager::Impl::Node* c = t.mMgr == mMgr ? mMgr->mImpl->Lookup(t.mId) : nullptr;
  mMgr->mImpl->Insert(n, c, true);
  return *this;
}

TweenHandle& TweenHandle::AppendInterval(float seconds) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  if (!n || !n->isSeq || n->started) return *this;
  // A Join after this starts with the gap, not behind it: duration 1 plus an interval of 0.5 puts
  // a joined tween at 1 and an appended one at 1.5.
  n->lastInsert = n->duration;
  n->duration += std::max(0.0f, seconds);
  return *this;
}

TweenHandle& TweenHandle::AppendCallback(std::function<void()> fn) {
  auto* n = mMgr ? mMgr->mImpl->Lookup(mId) : nullptr;
  if (!n || !n->isSeq || n->started) return *this;
  TweenManager::Impl::Child c;
  c.fn = std::move(fn);
  // Takes no time: whatever is appended or joined next starts at this same moment.
  c.at = n->duration;
  n->lastInsert = n->duration;
  n->children.push_back(std::move(c));
  return *this;
}

}  // namespace engine
