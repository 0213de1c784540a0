#pragma once
#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Layout.h"
#include "engine/Ref.h"

namespace frame {

// What a scene reference is to its owner: a part it draws into, or a popup it opens and closes
// (the popups are what `dump scene` lists when they show).
enum class SceneRefRole { Part, Popup };

// One named scene reference of component C. Each component keeps one table of these; the layout
// loader, the fallback lookup and the scene description all read it, so a name is written once.
template <class C>
struct SceneRef {
  const char* name;
  engine::Ref<engine::GameObject> C::*member;
  SceneRefRole role = SceneRefRole::Part;
};

// The references the layout's fields name (`"@Name"` strings), resolved once the layout is built.
template <class C, class Table>
void LoadSceneRefs(const Table& refs, C& self, const nlohmann::json& fields, engine::LayoutContext& ctx) {
  for (const SceneRef<C>& r : refs) ctx.RefObject(fields, r.name, self.*r.member);
}

// A reference the layout did not set is the first object below `below` carrying its name.
template <class C, class Table>
void ResolveSceneRefs(const Table& refs, C& self, engine::GameObject* below) {
  if (!below) return;
  for (const SceneRef<C>& r : refs) {
    engine::Ref<engine::GameObject>& ref = self.*r.member;
    if (ref) continue;
    if (engine::GameObject* found = below->FindDeep(r.name)) ref = found->SelfRef();
  }
}

// The names of the popups that show now, in table order.
template <class C, class Table>
void AddActivePopups(const Table& refs, const C& self, nlohmann::json& names) {
  for (const SceneRef<C>& r : refs) {
    if (r.role != SceneRefRole::Popup) continue;
    if (engine::GameObject* g = (self.*r.member).get())
      if (g->activeInHierarchy()) names.push_back(g->name);
  }
}

}  // namespace frame
