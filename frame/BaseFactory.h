#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Layout.h"
#include "engine/Ref.h"

namespace frame {

class IBaseFactory {
 public:
  virtual ~IBaseFactory() = default;
  virtual void SetItemCollectTrans(engine::GameObject* trans) = 0;
  virtual engine::GameObject* GetItem(const std::string& itemName) = 0;
  virtual void PushItem(const std::string& itemName, engine::GameObject* item) = 0;
};

// A pool of template instances by item name; the templates are layouts under
// Resources/<loadPath><itemName>. The most recently returned instance is the next one out.
// Main thread only.
class BaseFactory : public IBaseFactory {
 public:
  void SetItemCollectTrans(engine::GameObject* trans) override;
  engine::GameObject* GetItem(const std::string& itemName) override;
  void PushItem(const std::string& itemName, engine::GameObject* item) override;

  const std::string& LoadPath() const { return loadPath; }
  // Idle instances parked for the name (0 when it has no stack).
  size_t IdleCount(const std::string& itemName) const;

 protected:
  explicit BaseFactory(std::string path) : loadPath(std::move(path)) {}
  // The template, loaded once per name; a missing one is remembered as missing.
  engine::Prefab* GetResource(const std::string& itemName);

  std::map<std::string, std::shared_ptr<engine::Prefab>> factoryDict;
  std::map<std::string, std::vector<engine::Ref<engine::GameObject>>> objectPoolDict;
  std::string loadPath;
  engine::Ref<engine::GameObject> itemCollectTrans;
};

}  // namespace frame
