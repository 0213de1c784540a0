#pragma once
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace engine {

class Component;
class GameObject;

// A parsed layout (prefab) file: a template that Instantiate copies.
struct Prefab {
  std::string name;  // file name without folder and extension
  std::string path;  // as requested ("Prefab/Game/Block")
  nlohmann::json root;
};

// Lets a component resolve references to named objects of the tree being built.
class LayoutContext {
 public:
  explicit LayoutContext(std::string source) : mSource(std::move(source)) {}
  // "@Name" or "@A/B" in a field: the object named so in the tree being built (the root
  // itself by its name too). Resolution runs after the whole tree exists.
  void RefObject(const nlohmann::json& fields, const char* key, Ref<GameObject>& out);
  template <class T>
  void RefComponent(const nlohmann::json& fields, const char* key, Ref<T>& out);
  void Defer(std::function<void(GameObject* root)> fn) { mDeferred.push_back(std::move(fn)); }
  void Error(const std::string& what) { mErrors.push_back(what); }
  const std::string& Source() const { return mSource; }

  GameObject* Resolve(GameObject* root, const std::string& ref);
  void RunDeferred(GameObject* root);
  const std::vector<std::string>& Errors() const { return mErrors; }

 private:
  std::string mSource;
  std::vector<std::function<void(GameObject*)>> mDeferred;
  std::vector<std::string> mErrors;
};

// Component types by name, and the methods buttons and toggles may be bound to.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  using Method = std::function<void(Component*, bool)>;
  static void Register(const std::string& type, Factory f);
  template <class T>
  static void Register() {
    Register(T::kTypeName, [] { return std::unique_ptr<Component>(new T()); });
  }
  static std::unique_ptr<Component> Create(const std::string& type);
  static bool Has(const std::string& type);
  static void RegisterMethod(const std::string& type, const std::string& method, Method m);
  static const Method* FindMethod(const std::string& type, const std::string& method);
};

// Builds object trees from layout JSON. Layout node:
// {"name":..., "active":bool, "pos":[x,y(,z)], "scale":[x,y(,z)], "rot":deg, "size":[w,h],
//  "hit":bool, "components":[{"type":"Image", ...fields}], "children":[nodes],
//  "prefab":"Prefab/UI/X" (instantiate that layout here; the node's own keys override it)}
class LayoutLoader {
 public:
  // Builds the tree detached from the world; nullptr with `error` set when the JSON is not a
  // valid layout (the message names the source and the place). Unknown component types are
  // logged and skipped.
  static std::unique_ptr<GameObject> Build(const nlohmann::json& node, const std::string& source,
                                           std::string* error);
};

template <class T>
void LayoutContext::RefComponent(const nlohmann::json& fields, const char* key, Ref<T>& out) {
  auto it = fields.find(key);
  if (it == fields.end() || !it->is_string()) return;
  std::string ref = it->template get<std::string>();
  Ref<T>* target = &out;
  Defer([this, ref, target, key = std::string(key)](GameObject* root) {
    GameObject* go = Resolve(root, ref);
    if (!go) return;
    T* c = go->template GetComponent<T>();
    if (!c) {
      Error(key + ": object " + ref + " has no " + T::kTypeName);
      return;
    }
    *target = c->template SelfRef<T>();
  });
}

}  // namespace engine
