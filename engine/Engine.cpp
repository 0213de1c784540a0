#include "engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/BoundedJson.h"
#include "engine/Layout.h"
#include "engine/Log.h"

namespace engine {

namespace {
Engine* gCurrent = nullptr;
}

Engine::Engine() {
  // The engine made last becomes the current one.
  gCurrent = this;
}

Engine::~Engine() {
  // Tear the world down while this engine is current, so callbacks (and detaching from the
  // root list) reach this world even when another engine was made since.
  Engine* previous = gCurrent;
  gCurrent = this;
  mCapture.reset();
  // Reads the list afresh on each pass, because OnDestroy callbacks may add or remove roots.
  while (!mRoots.empty()) {
    GameObject* last = mRoots.back().get();
    DestroyNow(last);
  }
  // If this engine was the current one, none is current afterwards.
  gCurrent = previous == this ? nullptr : previous;
}

Engine& Engine::Current() {
  return *gCurrent;
}
bool Engine::HasCurrent() {
  return gCurrent != nullptr;
}

GameObject* Engine::CreateObject(const std::string& name, GameObject* parent) {
  return Adopt(std::make_unique<GameObject>(name), parent);
}

GameObject* Engine::Adopt(std::unique_ptr<GameObject> tree, GameObject* parent, int index) {
  GameObject* g = tree.get();
  if (parent) {
    parent->Attach(std::move(tree), index);
    return g;
  }
  g->mParent = nullptr;
  // A negative or too large index means the end of the list, where the tree is drawn over the
  // other roots.
  if (index < 0 || index > static_cast<int>(mRoots.size())) index = static_cast<int>(mRoots.size());
  mRoots.insert(mRoots.begin() + index, std::move(tree));
  g->SetInWorld(true);
  // Activation comes after the insert, so callbacks it runs can already find the new root.
  if (g->mActiveSelf && !g->mActiveInHierarchy) g->SetActiveInHierarchy(true);
  return g;
}

// Returns null after logging if the layout cannot be built. The name gets its suffix before Adopt,
// so callbacks run on activation see the final name.
GameObject* Engine::Instantiate(const Prefab& prefab, GameObject* parent) {
  std::string err;
  auto tree = LayoutLoader::Build(prefab.root, prefab.path, &err);
  if (!tree) {
    Log::Error(err);
    return nullptr;
  }
  tree->name = prefab.name + "(Clone)";
  return Adopt(std::move(tree), parent);
}

// Only queues the object, which stays alive until FlushDestroys. The pending flag makes a second
// request harmless.
void Engine::Destroy(GameObject* go) {
  if (!go || go->IsDestroyed() || go->mPendingDestroy) return;
  go->mPendingDestroy = true;
  mPendingDestroy.push_back(go->SelfRef());
}

static void CollectDestroy(GameObject& g,
                           std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>>& out) {
  for (auto& c : g.components()) out.push_back({c.get(), c->Token()});
  for (auto& ch : g.children()) CollectDestroy(*ch, out);
}

// Works in a fixed order: deactivate, call OnDestroy throughout the subtree, mark the tokens dead,
// then free the memory. Callbacks therefore still find the whole subtree in place.
void Engine::DestroyNow(GameObject* go) {
  if (!go || go->IsDestroyed()) return;
  if (go->mActiveInHierarchy) go->SetActiveInHierarchy(false);
  std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> comps;
  CollectDestroy(*go, comps);
  // A callback may destroy another part of the subtree, so the token is read first. Components
  // that never awoke get no OnDestroy.
  for (auto& [c, tok] : comps)
    if (tok->alive && c->mAwoken) c->OnDestroy();
  if (go->IsDestroyed()) return;
  // Handles read null from here on, even before the memory goes.
  go->Walk([](GameObject& g) {
    g.mTok->alive = false;
    for (auto& c : g.components()) c->mTok->alive = false;
  });
  std::unique_ptr<GameObject> owned = go->Detach();
  owned.reset();
}

void Engine::FlushDestroys() {
  // Destroying may queue further objects, so this repeats until nothing is left. Moving the batch
  // out first keeps those additions from disturbing the loop over it.
  while (!mPendingDestroy.empty()) {
    auto batch = std::move(mPendingDestroy);
    mPendingDestroy.clear();
    // An object that already went with its parent has a null handle and is skipped.
    for (auto& r : batch)
      if (GameObject* g = r.get()) DestroyNow(g);
  }
}

GameObject* Engine::Find(const std::string& name) const {
  GameObject* found = nullptr;
  for (auto& r : mRoots) {
    if (found) break;
    r->Walk(
        [&](GameObject& g) {
          if (!found && g.name == name) found = &g;
        },
        true);
  }
  return found;
}

int Engine::ObjectCount() const {
  int n = 0;
  for (auto& r : mRoots) r->Walk([&](GameObject&) { ++n; });
  return n;
}

// Only notes the index, so the last request in a frame wins; Tick loads the scene at its end.
void Engine::LoadScene(int index) {
  mPendingScene = index;
}

bool Engine::LoadSceneNow(int index) {
  std::string file = resources.ScenePath(index);
  std::ifstream in(file);
  if (!in) {
    Log::Error("scene " + std::to_string(index) + ": cannot open " + file);
    return false;
  }
  nlohmann::json doc;
  std::stringstream text;
  text << in.rdbuf();
  if (JsonRead r = ParseBoundedJson(text.str(), doc); r != JsonRead::Ok) {
    Log::Error(file + (r == JsonRead::TooDeep ? ": nested too deeply" : ": not valid JSON"));
    return false;
  }
  if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
    Log::Error(file + ": a scene must be an object with an \"objects\" array");
    return false;
  }
  // Build everything first so a bad node leaves the world untouched.
  std::vector<std::unique_ptr<GameObject>> built;
  for (size_t i = 0; i < doc["objects"].size(); ++i) {
    std::string err;
    auto tree = LayoutLoader::Build(doc["objects"][i], file, &err);
    if (!tree) {
      Log::Error(err);
      return false;
    }
    built.push_back(std::move(tree));
  }
  mScene = index;
  redraw.Invalidate();
  for (auto& t : built) Adopt(std::move(t));
  sceneLoaded.OnNext(index);
  return true;
}

GameObject* Engine::HitTest(float x, float y) const {
  GameObject* hit = nullptr;
  for (auto& r : mRoots)
    r->Walk(
        [&](GameObject& g) {
          // Each match replaces the one before, so the last object visited wins, in keeping with
          // later roots being drawn on top.
          if (g.hitTarget && g.WorldRect().Contains(x, y)) hit = &g;
        },
        true);
  return hit;
}

// A Down picks the object under the pointer and captures it; Move and Up then go to that object
// even when the pointer has left it, which makes swipes and cancelled clicks possible.
void Engine::DeliverPointer(const PointerEvent& e) {
  Vec2 p{e.x, e.y};
  auto deliver = [&](GameObject* g, int kind) {
    std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> comps;
    for (auto& c : g->components()) comps.push_back({c.get(), c->Token()});
    for (auto& [c, tok] : comps) {
      // Checked for each component, because a handler that ran just before may have destroyed or
      // disabled this one.
      if (!tok->alive || !c->isActiveAndEnabled()) continue;
      if (kind == 0)
        c->OnPointerDown(p);
      else if (kind == 1)
        c->OnPointerDrag(p);
      else
        c->OnPointerUp(p);
    }
  };
  switch (e.type) {
    case PointerEvent::Type::Down: {
      if (mCapture && !multiTouchEnabled) return;  // one touch at a time
      GameObject* g = HitTest(e.x, e.y);
      // Held as a handle, so if the object is destroyed during the touch, the later events find
      // null and are dropped.
      mCapture = g ? g->SelfRef() : Ref<GameObject>();
      if (g) deliver(g, 0);
      break;
    }
    case PointerEvent::Type::Move:
      if (GameObject* g = mCapture.get())
        if (g->activeInHierarchy()) deliver(g, 1);
      break;
    case PointerEvent::Type::Up: {
      GameObject* g = mCapture.get();
      // Released even if the object has become inactive and gets no Up; otherwise the next touch
      // would be refused.
      mCapture.reset();
      if (g && g->activeInHierarchy()) deliver(g, 2);
      break;
    }
  }
}

// Works on a copy of the list, so fn may create or destroy objects; those created meanwhile are
// not visited.
void Engine::ForEachActiveComponent(const std::function<void(Component&)>& fn) {
  std::vector<std::pair<Component*, std::shared_ptr<LifeToken>>> list;
  for (auto& r : mRoots)
    r->Walk(
        [&](GameObject& g) {
          for (auto& c : g.components()) list.push_back({c.get(), c->Token()});
        },
        true);
  for (auto& [c, tok] : list)
    if (tok->alive && c->isActiveAndEnabled()) fn(*c);
}

void Engine::SendPause(bool paused) {
  if (mObserver) mObserver->OnPause(paused);
  ForEachActiveComponent([&](Component& c) { c.OnApplicationPause(paused); });
}
void Engine::SendFocus(bool focus) {
  if (mObserver) mObserver->OnFocus(focus);
  ForEachActiveComponent([&](Component& c) { c.OnApplicationFocus(focus); });
}
void Engine::SendQuit() {
  if (mObserver) mObserver->OnQuit();
  ForEachActiveComponent([&](Component& c) { c.OnApplicationQuit(); });
}

void Engine::Tick(float dt) {
  if (mObserver) mObserver->OnFrame(dt);
  time.deltaTime = dt;
  time.time += dt;
  time.frameCount++;
  clock.Advance(dt);  // a fixed clock follows simulated time

  if (!mPointerQueue.empty()) {
    auto events = std::move(mPointerQueue);
    mPointerQueue.clear();
    for (auto& e : events) DeliverPointer(e);
  }

  mKeysThisFrame = std::move(mKeyQueue);
  mKeyQueue.clear();
  if (!mKeysThisFrame.empty() && keyReader) keyReader();

  // Objects created during Update get their first Update next frame.
  mUpdateList.clear();
  for (auto& r : mRoots)
    r->Walk(
        [&](GameObject& g) {
          for (auto& c : g.components())
            if (c->mEnabled) mUpdateList.push_back({c.get(), c->Token()});
        },
        true);
  for (size_t i = 0; i < mUpdateList.size(); ++i) {
    Component* c = mUpdateList[i].first;
    if (!mUpdateList[i].second->alive || !c->isActiveAndEnabled()) continue;
    if (!c->mStarted) {
      c->mStarted = true;
      c->Start();
      if (!mUpdateList[i].second->alive || !c->isActiveAndEnabled()) continue;
    }
    c->Update(dt);
  }

  scheduler.Update(dt);
  tweens.Update(dt);
  scheduler.RunEndOfFrame();
  FlushDestroys();

  mKeysThisFrame.clear();
  if (mPendingScene >= 0) {
    int next = mPendingScene;
    mPendingScene = -1;
    LoadSceneImmediate(next);
  }
}

bool Engine::KeyPressed(const std::string& key) const {
  for (auto& k : mKeysThisFrame)
    if (k == key) return true;
  return false;
}

// Clears away the old roots, except those marked to stay, before the new scene is read; if reading
// fails, only the kept ones remain.
bool Engine::LoadSceneImmediate(int index) {
  mCapture.reset();
  // Handles are gathered first because destroying a root changes mRoots, and its callbacks may
  // destroy other roots too.
  std::vector<Ref<GameObject>> doomed;
  for (auto& r : mRoots)
    if (!r->mDontDestroyOnLoad) doomed.push_back(r->SelfRef());
  for (auto& g : doomed)
    if (g) DestroyNow(g.get());
  // Carries out requests made during the teardown before the new objects appear.
  FlushDestroys();
  return LoadSceneNow(index);
}

namespace {

void Turn2(float deg, float& x, float& y) {
  float r = deg * 3.14159265358979f / 180.0f;
  float c = std::cos(r), s = std::sin(r);
  float nx = x * c - y * s, ny = x * s + y * c;
  x = nx;
  y = ny;
}

// The draw-only scale, turn and opacity of the objects above: p -> a * R(turn) * p + b.
struct DrawView {
  float a = 1, turn = 0, bx = 0, by = 0, alpha = 1;
  bool Plain() const { return a == 1 && turn == 0 && bx == 0 && by == 0 && alpha == 1; }
  void Map(float& x, float& y) const {
    if (turn != 0) Turn2(turn, x, y);
    x = a * x + bx;
    y = a * y + by;
  }
  // Adds an object's own scale and turn about its world position c.
  DrawView Under(const GameObject& g) const {
    DrawView v = *this;
    v.alpha *= g.drawAlpha;
    if (g.drawScale == 1 && g.drawTurn == 0) return v;
    Vec3 c = g.WorldPosition();
    // c - k R(phi) c, then through this view's linear part.
    float kx = c.x, ky = c.y;
    if (g.drawTurn != 0) Turn2(g.drawTurn, kx, ky);
    float dx = c.x - g.drawScale * kx, dy = c.y - g.drawScale * ky;
    if (turn != 0) Turn2(turn, dx, dy);
    v.bx = a * dx + bx;
    v.by = a * dy + by;
    v.a = a * g.drawScale;
    v.turn = turn + g.drawTurn;
    return v;
  }
  void Apply(DrawCmd& c) const {
    if (Plain()) return;
    Map(c.cx, c.cy);
    c.w *= a;
    c.h *= a;
    c.rotation += turn;
    c.color.a *= alpha;
    c.drawScale = a;
  }
};

// The world rectangle a command is cut to, from the clipping objects above.
struct Clip {
  bool on = false;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  void Apply(DrawCmd& c) const {
    c.clipped = on;
    c.clipX0 = x0, c.clipY0 = y0, c.clipX1 = x1, c.clipY1 = y1;
  }
};

// What the objects above hand down to each one they draw.
struct Inherited {
  DrawView view;
  bool ghost = false;  // drawn because an object above is, though inactive
  bool still = false;
  Clip clip;
};

// The fill that covers whole pixels of a part `pixels` long.
float SnapFill(float fill, float pixels) {
  if (!(pixels > 0)) return fill;
  return std::clamp(std::round(fill * pixels) / pixels, 0.0f, 1.0f);
}

void EmitImage(const Image& img, const GameObject& g, const Resources& res, const Inherited& in,
               float pixelsPerUnit, DrawList& out) {
  Rect r = g.WorldRect();
  if ((r.w == 0 || r.h == 0) && !img.sprite.empty()) {
    Vec2 s = res.SpriteSize(img.sprite);
    Vec3 ws = g.WorldScale();
    r.w = s.x * std::fabs(ws.x);
    r.h = s.y * std::fabs(ws.y);
  }
  if (r.w <= 0 || r.h <= 0 || img.color.a <= 0) return;
  DrawCmd c;
  c.kind = img.sprite.empty() ? DrawCmd::Kind::Rect : DrawCmd::Kind::Sprite;
  c.sprite = img.sprite.empty() ? nullptr : &img.sprite;
  c.cx = r.cx;
  c.cy = r.cy;
  c.w = r.w;
  c.h = r.h;
  c.rotation = g.WorldRotation();
  c.color = img.color;
  c.fill = img.fillAmount;
  switch (img.fillMethod) {
    case FillMethod::None:
      break;
    case FillMethod::Horizontal:
      c.fill = SnapFill(c.fill, r.w * pixelsPerUnit);
      break;
    case FillMethod::Vertical:
      c.fill = SnapFill(c.fill, r.h * pixelsPerUnit);
      break;
    case FillMethod::Radial360:
      // The sweep's end runs once round the edge.
      c.fill = SnapFill(c.fill, 2 * (r.w + r.h) * pixelsPerUnit);
      break;
  }
  c.fillMethod = img.fillMethod;
  c.fillClockwise = img.fillClockwise;
  c.cornerRadius = img.cornerRadius;
  in.view.Apply(c);
  if (c.color.a <= 0) return;
  c.still = in.still;
  in.clip.Apply(c);
  out.cmds.push_back(c);
}

// Under a ghost, each object's own switch counts.
void EmitTree(const GameObject& g, const Resources& res, const Inherited& above, float pixelsPerUnit,
              DrawList& out) {
  if (!g.activeInHierarchy() && !(above.ghost && g.activeSelf()) && !g.drawWhileInactive) return;
  Inherited in = above;
  in.still = above.still || g.still;
  in.ghost = above.ghost || !g.activeInHierarchy();
  in.view = above.view.Under(g);
  if (in.view.alpha <= 0) return;
  for (auto& comp : g.components()) {
    if (!comp->enabled()) continue;
    if (auto* img = dynamic_cast<const Image*>(comp.get())) {
      EmitImage(*img, g, res, in, pixelsPerUnit, out);
    } else if (auto* txt = dynamic_cast<const Text*>(comp.get())) {
      if (txt->text.empty() || txt->color.a <= 0) continue;
      Rect r = g.WorldRect();
      DrawCmd c;
      c.kind = DrawCmd::Kind::Text;
      c.text = txt;
      c.cx = r.cx;
      c.cy = r.cy;
      c.w = r.w;
      c.h = r.h;
      c.rotation = g.WorldRotation();
      c.color = txt->color;
      Vec3 ws = g.WorldScale();
      c.textScale = std::fabs(ws.y);
      in.view.Apply(c);
      if (c.color.a <= 0) continue;
      c.still = in.still;
      in.clip.Apply(c);
      out.cmds.push_back(c);
    }
  }
  const Rect& own = g.clipChildren;
  if (own.w > 0 && own.h > 0) {
    const Vec3 p = g.WorldPosition(), sc = g.WorldScale();
    const float cx = p.x + own.cx * sc.x, cy = p.y + own.cy * sc.y;
    const float hw = own.w * std::fabs(sc.x) / 2, hh = own.h * std::fabs(sc.y) / 2;
    Clip mine{true, cx - hw, cy - hh, cx + hw, cy + hh};
    // A passing draw scale moves the cut with the picture (a turn would tilt it: not kept).
    in.view.Map(mine.x0, mine.y0);
    in.view.Map(mine.x1, mine.y1);
    if (mine.x0 > mine.x1) std::swap(mine.x0, mine.x1);
    if (mine.y0 > mine.y1) std::swap(mine.y0, mine.y1);
    if (above.clip.on) {
      mine.x0 = std::max(mine.x0, above.clip.x0), mine.y0 = std::max(mine.y0, above.clip.y0);
      mine.x1 = std::min(mine.x1, above.clip.x1), mine.y1 = std::min(mine.y1, above.clip.y1);
    }
    in.clip = mine;
  }
  for (auto& ch : g.children()) EmitTree(*ch, res, in, pixelsPerUnit, out);
}

}  // namespace

void Engine::BuildDrawList(DrawList& out) const {
  out.Clear();
  // As the platform fits the view into the screen.
  float pixelsPerUnit =
      viewSize.x > 0 && viewSize.y > 0 ? std::min(screenWidth / viewSize.x, screenHeight / viewSize.y) : 0.0f;
  for (auto& r : mRoots) EmitTree(*r, resources, Inherited{}, pixelsPerUnit, out);
}

}  // namespace engine
