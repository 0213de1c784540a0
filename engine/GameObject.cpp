#include "engine/GameObject.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"

namespace engine {

// On an inactive object only the flag changes. mEnableDelivered is set before the callback, so a
// nested call cannot deliver it twice.
void Component::SetEnabled(bool on) {
  if (mEnabled == on) return;
  mEnabled = on;
  if (!mGo || !mGo->activeInHierarchy()) return;
  if (on && !mEnableDelivered) {
    mEnableDelivered = true;
    OnEnable();
  } else if (!on && mEnableDelivered) {
    mEnableDelivered = false;
    OnDisable();
  }
}

bool Component::isActiveAndEnabled() const {
  return mEnabled && mGo && mGo->activeInHierarchy();
}

GameObject::GameObject(std::string n) : name(std::move(n)) {}

GameObject::~GameObject() {
  mChildren.clear();
  // All component tokens die before the first component is freed, so a component's destructor
  // already sees its siblings as dead.
  for (auto& c : mComponents) c->mTok->alive = false;
  mComponents.clear();
  mTok->alive = false;
}

void GameObject::SetActive(bool on) {
  if (mActiveSelf == on) return;
  mActiveSelf = on;
  // Under an inactive parent want stays false, so only the flag changes and no callback runs.
  bool want = on && mInWorld && (!mParent || mParent->mActiveInHierarchy);
  if (want != mActiveInHierarchy) SetActiveInHierarchy(want);
}

// The component loops go by index because callbacks may add components; mAwoken keeps Awake to
// once per component.
void GameObject::SetActiveInHierarchy(bool on) {
  mActiveInHierarchy = on;
  if (on) {
    // Awake for every component first, then OnEnable, as layouts rely on Awake wiring.
    for (size_t i = 0; i < mComponents.size(); ++i) {
      Component* c = mComponents[i].get();
      if (!c->mAwoken) {
        c->mAwoken = true;
        c->Awake();
        if (!mActiveInHierarchy) return;  // Awake deactivated us
      }
    }
    for (size_t i = 0; i < mComponents.size(); ++i) {
      Component* c = mComponents[i].get();
      if (c->mEnabled && !c->mEnableDelivered) {
        c->mEnableDelivered = true;
        c->OnEnable();
        // OnEnable switched us off; the nested call has already sent OnDisable and dealt with the
        // children.
        if (!mActiveInHierarchy) return;
      }
    }
  } else {
    for (size_t i = 0; i < mComponents.size(); ++i) {
      Component* c = mComponents[i].get();
      if (c->mEnableDelivered) {
        c->mEnableDelivered = false;
        c->OnDisable();
      }
    }
  }
  // Children may be added or moved by callbacks: walk a snapshot of handles.
  std::vector<Ref<GameObject>> kids;
  kids.reserve(mChildren.size());
  for (auto& ch : mChildren) kids.push_back(ch->SelfRef());
  for (auto& k : kids) {
    GameObject* ch = k.get();
    // An earlier callback may have destroyed this child or moved it elsewhere.
    if (!ch || ch->mParent != this) continue;
    bool want = on && ch->mActiveSelf && ch->mInWorld;
    if (want != ch->mActiveInHierarchy) ch->SetActiveInHierarchy(want);
  }
}

int GameObject::SiblingIndex() const {
  if (!mParent) {
    if (!mInWorld || !Engine::HasCurrent()) return 0;
    auto& roots = Engine::Current().mRoots;
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i].get() == this) return static_cast<int>(i);
    return 0;
  }
  for (size_t i = 0; i < mParent->mChildren.size(); ++i)
    if (mParent->mChildren[i].get() == this) return static_cast<int>(i);
  return 0;
}

static std::vector<std::unique_ptr<GameObject>>* SiblingList(GameObject* self, GameObject* parent,
                                                             bool inWorld) {
  if (parent) return const_cast<std::vector<std::unique_ptr<GameObject>>*>(&parent->children());
  if (inWorld && Engine::HasCurrent())
    return const_cast<std::vector<std::unique_ptr<GameObject>>*>(&Engine::Current().Roots());
  (void)self;
  return nullptr;
}

void GameObject::SetAsLastSibling() {
  auto* list = SiblingList(this, mParent, mInWorld);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
  if (it == list->end()) return;
  // Moves one entry and keeps the order of the rest: B in [A, B, C, D] gives [A, C, D, B].
  std::rotate(it, it + 1, list->end());
}

void GameObject::SetAsFirstSibling() {
  auto* list = SiblingList(this, mParent, mInWorld);
  if (!list) return;
  auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
  if (it == list->end()) return;
  std::rotate(list->begin(), it, it + 1);
}

// The caller takes ownership; null means no known list held the object. mInWorld and the active
// state keep their old values until Attach compares them with the new parent, so a move between
// two active parents fires no callbacks.
std::unique_ptr<GameObject> GameObject::Detach() {
  std::vector<std::unique_ptr<GameObject>>* list = SiblingList(this, mParent, mInWorld);
  std::unique_ptr<GameObject> self;
  if (list) {
    auto it = std::find_if(list->begin(), list->end(), [&](auto& p) { return p.get() == this; });
    if (it != list->end()) {
      self = std::move(*it);
      list->erase(it);
    }
  }
  mParent = nullptr;
  return self;
}

void GameObject::Attach(std::unique_ptr<GameObject> child, int index) {
  GameObject* c = child.get();
  c->mParent = this;
  if (index < 0 || index > static_cast<int>(mChildren.size())) index = static_cast<int>(mChildren.size());
  mChildren.insert(mChildren.begin() + index, std::move(child));
  // Must come before want, which reads c->mInWorld. Below a parent outside the world it becomes
  // false, so nothing wakes while a tree is still being built.
  c->SetInWorld(mInWorld);
  bool want = c->mActiveSelf && mActiveInHierarchy && c->mInWorld;
  if (want != c->mActiveInHierarchy) c->SetActiveInHierarchy(want);
}

void GameObject::SetInWorld(bool inWorld) {
  mInWorld = inWorld;
  for (auto& ch : mChildren) ch->SetInWorld(inWorld);
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
  if (newParent == mParent && (newParent || mInWorld)) return;
  for (GameObject* p = newParent; p; p = p->mParent)
    if (p == this) return;  // would make a cycle
  // Read before Detach, which clears mParent.
  Vec3 wp = WorldPosition();
  Vec3 ws = WorldScale();
  bool wasInWorld = mInWorld;
  std::unique_ptr<GameObject> self = Detach();
  if (!self) return;  // not owned by anyone we know: refuse rather than leak ownership
  if (newParent) {
    newParent->Attach(std::move(self));
  } else if (wasInWorld && Engine::HasCurrent()) {
    Engine::Current().Adopt(std::move(self));
  } else {
    return;
  }
  // Attach may already have run callbacks with the old local values. World scale 2 under a parent
  // of scale 4 gives local 0.5; a zero parent axis is not divided by. localRotation is left as it
  // is.
  if (worldPositionStays) {
    SetWorldPosition(wp);
    Vec3 ps = mParent ? mParent->WorldScale() : Vec3(1, 1, 1);
    localScale = {ps.x ? ws.x / ps.x : ws.x, ps.y ? ws.y / ps.y : ws.y, ps.z ? ws.z / ps.z : ws.z};
  }
}

// For "a/b" the first pass finds child a and sets start to 2, the second finds b below it. Among
// children of equal name the first wins.
GameObject* GameObject::Find(const std::string& path) const {
  const GameObject* cur = this;
  size_t start = 0;
  while (cur && start <= path.size()) {
    size_t slash = path.find('/', start);
    std::string seg = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    const GameObject* next = nullptr;
    for (auto& ch : cur->mChildren)
      if (ch->name == seg) {
        next = ch.get();
        break;
      }
    cur = next;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return const_cast<GameObject*>(cur);
}

// A child's whole subtree is searched before its next sibling, so a deep match there beats a
// direct child further on.
GameObject* GameObject::FindDeep(const std::string& n) const {
  for (auto& ch : mChildren) {
    if (ch->name == n) return ch.get();
    if (auto* f = ch->FindDeep(n)) return f;
  }
  return nullptr;
}

std::string GameObject::Path() const {
  if (!mParent) return name;
  return mParent->Path() + "/" + name;
}

// Both results are computed before x is overwritten, since ny needs the old x.
static void Rotate2(float deg, float& x, float& y) {
  if (deg == 0) return;
  float r = deg * 3.14159265358979f / 180.0f;
  float c = std::cos(r), s = std::sin(r);
  float nx = x * c - y * s, ny = x * s + y * c;
  x = nx;
  y = ny;
}

// Scale, rotate, then move: with the parent at (100, 0), scale 2 and 90 degrees, local (10, 0)
// becomes (20, 0), then (0, 20), then (100, 20).
Vec3 GameObject::WorldPosition() const {
  if (!mParent) return localPosition;
  Vec3 ps = mParent->WorldScale();
  float x = localPosition.x * ps.x, y = localPosition.y * ps.y;
  Rotate2(mParent->WorldRotation(), x, y);
  Vec3 pp = mParent->WorldPosition();
  return {pp.x + x, pp.y + y, pp.z + localPosition.z * ps.z};
}

// Undoes WorldPosition in reverse order: (100, 20) in its example gives (0, 20), (20, 0), then
// (10, 0). Zero scale axes are not divided by.
void GameObject::SetWorldPosition(const Vec3& p) {
  if (!mParent) {
    localPosition = p;
    return;
  }
  Vec3 pp = mParent->WorldPosition();
  Vec3 ps = mParent->WorldScale();
  float x = p.x - pp.x, y = p.y - pp.y;
  Rotate2(-mParent->WorldRotation(), x, y);
  localPosition = {ps.x ? x / ps.x : x, ps.y ? y / ps.y : y, ps.z ? (p.z - pp.z) / ps.z : p.z - pp.z};
}

Vec3 GameObject::WorldScale() const {
  if (!mParent) return localScale;
  Vec3 ps = mParent->WorldScale();
  return {ps.x * localScale.x, ps.y * localScale.y, ps.z * localScale.z};
}

float GameObject::WorldRotation() const {
  return mParent ? mParent->WorldRotation() + localRotation : localRotation;
}

// Rotation is ignored. fabs keeps mirrored objects' sizes positive: width 100 at scale -2 gives
// 200.
Rect GameObject::WorldRect() const {
  Vec3 p = WorldPosition();
  Vec3 s = WorldScale();
  return {p.x, p.y, size.x * std::fabs(s.x), size.y * std::fabs(s.y)};
}

void GameObject::MarkDontDestroyOnLoad() {
  // Only top-level objects survive scene loads; a child is moved to the top first.
  if (mParent) SetParent(nullptr, true);
  mDontDestroyOnLoad = true;
}

// On an active object Awake and OnEnable run before this returns, so fields the caller sets
// afterwards come too late for them.
Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  raw->mGo = this;
  mComponents.push_back(std::move(c));
  if (mActiveInHierarchy) {
    raw->mAwoken = true;
    raw->Awake();
    // Tested again because Awake may disable the component, switch the object off or have OnEnable
    // delivered already.
    if (raw->mEnabled && mActiveInHierarchy && !raw->mEnableDelivered && raw->mTok->alive) {
      raw->mEnableDelivered = true;
      raw->OnEnable();
    }
  }
  return raw;
}

Component* GameObject::GetComponentByName(const std::string& typeName) const {
  for (auto& c : mComponents)
    if (typeName == c->TypeName()) return c.get();
  return nullptr;
}

// With activeOnly, an inactive object hides its whole branch. Children that fn appends to the
// visited object are visited too.
void GameObject::Walk(const std::function<void(GameObject&)>& fn, bool activeOnly) {
  if (activeOnly && !mActiveInHierarchy) return;
  fn(*this);
  for (size_t i = 0; i < mChildren.size(); ++i) mChildren[i]->Walk(fn, activeOnly);
}

void GameObject::DescribeTreeInto(nlohmann::json& out) {
  Walk(
      [&](GameObject& g) {
        nlohmann::json o;
        o["path"] = g.Path();
        Rect rc = g.WorldRect();
        o["rect"] = {rc.cx - rc.w / 2, rc.cy - rc.h / 2, rc.w, rc.h};
        if (g.drawScale != 1) o["scale"] = g.drawScale;
        if (g.drawTurn != 0) o["turn"] = g.drawTurn;
        if (g.drawAlpha != 1) o["alpha"] = g.drawAlpha;
        for (auto& c : g.components())
          if (c->enabled()) c->DescribeInto(o);
        out.push_back(std::move(o));
      },
      true);
}

}  // namespace engine
