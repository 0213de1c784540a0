#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Engine;

// A node of the scene tree. Children are owned; sibling order is draw order.
// Objects are created through Engine::CreateObject (or a layout) and freed only by
// Engine::Destroy at the end of the frame.
class GameObject {
 public:
  explicit GameObject(std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string name;

  // Local transform; z-rotation in degrees.
  Vec3 localPosition;
  Vec3 localScale{1, 1, 1};
  float localRotation = 0;
  // Size of the object's rectangle (drawables and hit area) before scale, in world units.
  Vec2 size;
  // Receives touches that begin inside its rectangle; blocks touches to what lies below.
  bool hitTarget = false;
  // How the object is drawn, not where it is: a scale and a turn about its own position and an
  // opacity, handed down to its children. Touches, rects and layouts never see them, so a
  // press or a popup's entrance moves nothing the game reads.
  float drawScale = 1;
  float drawTurn = 0;  // degrees, counter-clockwise
  float drawAlpha = 1;
  // Drawn while inactive (never touched nor listed): the last moment of a closing popup.
  bool drawWhileInactive = false;
  // Drawn into the still layer: what this object and its children draw is composed once and
  // copied as one picture until any of it changes. For the screen's bottom that does not move.
  bool still = false;
  // When w and h are set, what its children draw is cut to this rectangle (local units about its
  // position, scaled with it): the board keeps the incoming row hidden below its frame.
  Rect clipChildren;

  bool activeSelf() const { return mActiveSelf; }
  bool activeInHierarchy() const { return mActiveInHierarchy; }
  void SetActive(bool on);

  GameObject* parent() const { return mParent; }
  const std::vector<std::unique_ptr<GameObject>>& children() const { return mChildren; }
  int ChildCount() const { return static_cast<int>(mChildren.size()); }
  GameObject* GetChild(int i) const { return mChildren[i].get(); }
  int SiblingIndex() const;
  void SetAsLastSibling();
  void SetAsFirstSibling();
  // Moves this object under newParent (nullptr = top level of the world). With
  // worldPositionStays the world position is kept, otherwise the local one.
  void SetParent(GameObject* newParent, bool worldPositionStays = false);
  // Takes ownership of a detached tree as a child (at index, -1 = last).
  void AddChild(std::unique_ptr<GameObject> child, int index = -1) { Attach(std::move(child), index); }

  // "a/b/c" relative path of direct children (names compared exactly).
  GameObject* Find(const std::string& path) const;
  // First descendant (depth first, including inactive ones) with that name.
  GameObject* FindDeep(const std::string& name) const;
  std::string Path() const;

  // World transform from the parent chain.
  Vec3 WorldPosition() const;
  void SetWorldPosition(const Vec3& p);
  Vec3 WorldScale() const;
  float WorldRotation() const;
  Rect WorldRect() const;

  bool dontDestroyOnLoad() const { return mDontDestroyOnLoad; }
  void MarkDontDestroyOnLoad();
  bool IsDestroyed() const { return !mTok->alive; }
  bool IsPendingDestroy() const { return mPendingDestroy; }

  Ref<GameObject> SelfRef() { return Ref<GameObject>(this, mTok); }
  const std::shared_ptr<LifeToken>& Token() const { return mTok; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    AttachComponent(std::move(c));
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> c);
  template <class T>
  T* GetComponent() const {
    for (auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (auto* t = GetComponent<T>()) return t;
    for (auto& ch : mChildren) {
      if (!includeInactive && !ch->mActiveSelf) continue;
      if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    for (auto& c : mComponents)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (auto& ch : mChildren)
      if (includeInactive || ch->mActiveSelf) ch->GetComponentsInChildren<T>(out, includeInactive);
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->mParent)
      if (auto* t = g->GetComponent<T>()) return t;
    return nullptr;
  }
  Component* GetComponentByName(const std::string& typeName) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return mComponents; }

  // Visits this object and its descendants depth first, parents before children.
  void Walk(const std::function<void(GameObject&)>& fn, bool activeOnly = false);
  // Appends this object and every active one below it to `out`, as `dump tree` shows them:
  // path, rect [left, bottom, width, height] in world units, and what each enabled component tells.
  void DescribeTreeInto(nlohmann::json& out);

 private:
  friend class Engine;
  void SetActiveInHierarchy(bool on);  // delivers Awake/OnEnable or OnDisable
  void Attach(std::unique_ptr<GameObject> child, int index = -1);
  std::unique_ptr<GameObject> Detach();
  void SetInWorld(bool inWorld);

  GameObject* mParent = nullptr;
  std::vector<std::unique_ptr<GameObject>> mChildren;
  std::vector<std::unique_ptr<Component>> mComponents;
  bool mActiveSelf = true;
  bool mActiveInHierarchy = false;  // false until attached to the world
  bool mInWorld = false;
  bool mDontDestroyOnLoad = false;
  bool mPendingDestroy = false;
  std::shared_ptr<LifeToken> mTok = std::make_shared<LifeToken>();
};

}  // namespace engine
