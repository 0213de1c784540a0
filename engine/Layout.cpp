#include "engine/Layout.h"

#include <map>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace engine {

namespace {
struct RegistryData {
  std::map<std::string, ComponentRegistry::Factory> types;
  std::map<std::string, ComponentRegistry::Method> methods;  // "Type.Method"
};
// Built on the first call, so registering from another file's static initializer works, and never
// freed, so it outlasts other statics. Built-in types go in first, so a later Register under the
// same name replaces them.
RegistryData& Reg() {
  static RegistryData* r = [] {
    auto* d = new RegistryData();
    d->types[Image::kTypeName] = [] { return std::unique_ptr<Component>(new Image()); };
    d->types[SpriteRenderer::kTypeName] = [] { return std::unique_ptr<Component>(new SpriteRenderer()); };
    d->types[Text::kTypeName] = [] { return std::unique_ptr<Component>(new Text()); };
    d->types[Button::kTypeName] = [] { return std::unique_ptr<Component>(new Button()); };
    d->types[Toggle::kTypeName] = [] { return std::unique_ptr<Component>(new Toggle()); };
    d->types[AudioSource::kTypeName] = [] { return std::unique_ptr<Component>(new AudioSource()); };
    return d;
  }();
  return *r;
}

// A lone number fills all maxN slots; a shorter array leaves the rest of out alone, so callers
// preset defaults. For scale, 2 gives (2, 2, 2) and [2, 3] gives (2, 3, 1). On false, out may be
// partly written.
bool ReadNumbers(const nlohmann::json& v, float* out, size_t minN, size_t maxN) {
  if (v.is_number() && minN <= 1) {
    for (size_t i = 0; i < maxN; ++i) out[i] = v.get<float>();
    return true;
  }
  if (!v.is_array() || v.size() < minN || v.size() > maxN) return false;
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
  }
  return true;
}

struct Builder {
  std::string source;
  LayoutContext& ctx;
  std::string error;
  int depth = 0;
  int nodes = 0;

  // Keeps the first error only; returning false lets callers fail in one statement.
  bool Fail(const std::string& where, const std::string& what) {
    if (error.empty()) error = source + ": at " + (where.empty() ? "(root)" : where) + ": " + what;
    return false;
  }

  // Applies the node's own keys onto an object (a fresh one, or a nested prefab's root).
  bool Apply(const nlohmann::json& n, GameObject& g, const std::string& where) {
    if (auto it = n.find("name"); it != n.end()) {
      if (!it->is_string()) return Fail(where, "\"name\" must be a string");
      g.name = it->get<std::string>();
    }
    if (auto it = n.find("active"); it != n.end()) {
      if (!it->is_boolean()) return Fail(where, "\"active\" must be true or false");
      g.SetActive(it->get<bool>());
    }
    if (auto it = n.find("pos"); it != n.end()) {
      float v[3] = {0, 0, 0};
      if (!it->is_array() || !ReadNumbers(*it, v, 2, 3))
        return Fail(where, "\"pos\" must be [x, y] or [x, y, z]");
      g.localPosition = {v[0], v[1], v[2]};
    }
    if (auto it = n.find("scale"); it != n.end()) {
      float v[3] = {1, 1, 1};
      if (!ReadNumbers(*it, v, 1, 3)) return Fail(where, "\"scale\" must be a number or [x, y(, z)]");
      g.localScale = {v[0], v[1], v[2]};
    }
    if (auto it = n.find("clip"); it != n.end()) {
      float v[4] = {0, 0, 0, 0};
      if (!ReadNumbers(*it, v, 4, 4) || v[2] <= 0 || v[3] <= 0)
        return Fail(where, "\"clip\" must be [x, y, width, height] with a positive size");
      g.clipChildren = {v[0], v[1], v[2], v[3]};
    }
    if (auto it = n.find("rot"); it != n.end()) {
      if (!it->is_number()) return Fail(where, "\"rot\" must be a number");
      g.localRotation = it->get<float>();
    }
    if (auto it = n.find("size"); it != n.end()) {
      float v[2] = {0, 0};
      if (!it->is_array() || !ReadNumbers(*it, v, 2, 2)) return Fail(where, "\"size\" must be [w, h]");
      g.size = {v[0], v[1]};
    }
    if (auto it = n.find("hit"); it != n.end()) {
      if (!it->is_boolean()) return Fail(where, "\"hit\" must be true or false");
      g.hitTarget = it->get<bool>();
    }
    if (auto it = n.find("still"); it != n.end()) {
      if (!it->is_boolean()) return Fail(where, "\"still\" must be true or false");
      g.still = it->get<bool>();
    }
    if (auto it = n.find("components"); it != n.end()) {
      if (!it->is_array()) return Fail(where, "\"components\" must be an array");
      for (size_t i = 0; i < it->size(); ++i) {
        const auto& c = (*it)[i];
        if (!c.is_object() || !c.contains("type") || !c["type"].is_string())
          return Fail(where, "component " + std::to_string(i) + " needs a \"type\" string");
        std::string type = c["type"].get<std::string>();
        auto comp = ComponentRegistry::Create(type);
        if (!comp) {
          Log::Error(source + ": at " + where + ": unknown component type \"" + type + "\"");
          continue;
        }
        try {
          comp->LoadFields(c, ctx);
        } catch (const std::exception& e) {
          return Fail(where, type + ": " + e.what());
        }
        g.AttachComponent(std::move(comp));
      }
    }
    if (auto it = n.find("children"); it != n.end()) {
      if (!it->is_array()) return Fail(where, "\"children\" must be an array");
      for (size_t i = 0; i < it->size(); ++i) {
        auto child = Node((*it)[i], where + "/" + std::to_string(i));
        if (!child) return false;
        g.AddChild(std::move(child));
      }
    }
    return true;
  }

  std::unique_ptr<GameObject> Node(const nlohmann::json& n, const std::string& where) {
    // Counts over the whole build and never goes down. A prefab node counts twice, once for itself
    // and once for the prefab's root.
    if (++nodes > 20000) {
      Fail(where, "layout has more than 20000 objects (a prefab including itself?)");
      return nullptr;
    }
    if (++depth > 64) {
      Fail(where, "layout nested too deep (a prefab including itself?)");
      return nullptr;
    }
    // Lowers depth on each return from here on.
    struct DepthGuard {
      int& d;
      ~DepthGuard() { --d; }
    } guard{depth};
    if (!n.is_object()) {
      Fail(where, "a layout node must be a JSON object");
      return nullptr;
    }
    std::unique_ptr<GameObject> g;
    if (auto it = n.find("prefab"); it != n.end()) {
      if (!it->is_string()) {
        Fail(where, "\"prefab\" must be a path string");
        return nullptr;
      }
      std::string path = it->get<std::string>();
      auto pf = Engine::HasCurrent() ? Engine::Current().resources.LoadPrefab(path) : nullptr;
      if (!pf) {
        Fail(where, "missing layout \"" + path + "\"");
        return nullptr;
      }
      std::string saved = source;
      // Errors inside the prefab must name its own file, with the place starting again at its
      // root; the old source is put back for the nodes that follow.
      source = pf->path;
      g = Node(pf->root, "");
      source = saved;
      if (!g) return nullptr;
    } else {
      g = std::make_unique<GameObject>("GameObject");
    }
    // Place shown in errors: the second child "Play" of root "Menu" reads Menu/1(Play).
    std::string here = where;
    if (auto it = n.find("name"); it != n.end() && it->is_string())
      here = where.empty() ? it->get<std::string>() : where + "(" + it->get<std::string>() + ")";
    // Applied after the prefab is built, so the node's own keys override those of the prefab's
    // root.
    if (!Apply(n, *g, here)) return nullptr;
    return g;
  }
};

}  // namespace

void ComponentRegistry::Register(const std::string& type, Factory f) {
  Reg().types[type] = std::move(f);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& type) {
  auto it = Reg().types.find(type);
  if (it == Reg().types.end()) return nullptr;
  return it->second();
}

bool ComponentRegistry::Has(const std::string& type) {
  return Reg().types.count(type) > 0;
}

void ComponentRegistry::RegisterMethod(const std::string& type, const std::string& method, Method m) {
  Reg().methods[type + "." + method] = std::move(m);
}

// The pointer stays valid as more methods are added, since map entries do not move; registering
// the same key again changes what it points to.
const ComponentRegistry::Method* ComponentRegistry::FindMethod(const std::string& type,
                                                               const std::string& method) {
  auto it = Reg().methods.find(type + "." + method);
  return it == Reg().methods.end() ? nullptr : &it->second;
}

GameObject* LayoutContext::Resolve(GameObject* root, const std::string& refIn) {
  std::string ref = refIn;
  if (!ref.empty() && ref[0] == '@') ref = ref.substr(1);
  if (ref.empty()) return nullptr;
  if (root->name == ref) return root;
  if (ref.find('/') != std::string::npos) {
    if (auto* g = root->Find(ref)) return g;
    // "A/B": B below an A anywhere in the tree.
    size_t slash = ref.find('/');
    // For "@Menu/Play" with a root named Menu, the search above fails because Menu is not its own
    // child; here a is the root and Play is found. Only the first A met is tried.
    GameObject* a = root->name == ref.substr(0, slash) ? root : root->FindDeep(ref.substr(0, slash));
    return a ? a->Find(ref.substr(slash + 1)) : nullptr;
  }
  return root->FindDeep(ref);
}

// A missing or null key leaves out untouched. The address of out is kept, so it must stay in place
// until RunDeferred. Names are looked up from the root of the whole build, even for fields inside
// a prefab.
void LayoutContext::RefObject(const nlohmann::json& fields, const char* key, Ref<GameObject>& out) {
  auto it = fields.find(key);
  if (it == fields.end() || it->is_null()) return;
  if (!it->is_string()) {
    Error(std::string(key) + " must be an \"@Name\" reference");
    return;
  }
  std::string ref = it->get<std::string>();
  Ref<GameObject>* target = &out;
  std::string k = key;
  // The named object may come later in the layout and not exist yet. Key and name are captured by
  // value, as the step runs after this call has returned.
  Defer([this, ref, target, k](GameObject* root) {
    GameObject* g = Resolve(root, ref);
    if (!g) {
      Error(k + ": no object named " + ref);
      return;
    }
    *target = g->SelfRef();
  });
}

void LayoutContext::RunDeferred(GameObject* root) {
  // Deferred steps may add more (a nested lookup); run until none are left.
  for (size_t i = 0; i < mDeferred.size(); ++i) {
    // Copied, because a step that adds another may move the stored ones while it runs.
    auto fn = mDeferred[i];
    fn(root);
  }
  mDeferred.clear();
}

std::unique_ptr<GameObject> LayoutLoader::Build(const nlohmann::json& node, const std::string& source,
                                                std::string* error) {
  LayoutContext ctx(source);
  Builder b{source, ctx, {}, 0, 0};
  auto root = b.Node(node, "");
  if (!root) {
    if (error) *error = b.error;
    return nullptr;
  }
  ctx.RunDeferred(root.get());
  // Covers failed lookups as well as malformed references noted during LoadFields. Any of them
  // rejects the tree, and only the first is reported.
  if (!ctx.Errors().empty()) {
    if (error) *error = source + ": " + ctx.Errors().front();
    return nullptr;
  }
  return root;
}

}  // namespace engine
