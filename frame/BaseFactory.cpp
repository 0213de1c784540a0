/*
 * Hands out game objects by name and takes them back for reuse. GetItem wakes an idle instance or
 * builds one from the template that GetResource caches, and PushItem deactivates the object and
 * parks it under the collecting parent. Only GetItem creates a name's stack, so it has to run for
 * a name before PushItem can pool anything under it.
 */
#include "frame/BaseFactory.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/FactoryManager.h"

namespace frame {

void BaseFactory::SetItemCollectTrans(engine::GameObject* trans) {
  itemCollectTrans = trans ? trans->SelfRef() : engine::Ref<engine::GameObject>();
}

engine::GameObject* BaseFactory::GetItem(const std::string& itemName) {
  engine::GameObject* item = nullptr;
  auto it = objectPoolDict.find(itemName);
  if (it == objectPoolDict.end()) {
    objectPoolDict.emplace(itemName, std::vector<engine::Ref<engine::GameObject>>());
    item = FactoryManager::CreateItem(GetResource(itemName));
  } else {
    auto& stack = it->second;
    // An idle instance someone destroyed meanwhile is skipped, not handed out.
    while (!stack.empty() && !item) {
      // With A below a destroyed B, B yields null and is dropped, then A ends the loop.
      item = stack.back().get();
      stack.pop_back();
    }
    if (item)
      item->SetActive(true);
    else
      item = FactoryManager::CreateItem(GetResource(itemName));
  }
  if (!item) engine::Log::Warning(itemName + "的实例获取失败");
  return item;
}

engine::Prefab* BaseFactory::GetResource(const std::string& itemName) {
  std::string fullPath = loadPath + itemName;
  auto it = factoryDict.find(itemName);
  if (it == factoryDict.end())
    it = factoryDict.emplace(itemName, engine::Engine::Current().resources.LoadPrefab(fullPath)).first;
  if (!it->second) {
    engine::Log::Warning(itemName + "的资源获取失败");
    engine::Log::Warning("失败路径：" + fullPath);
  }
  // The cache keeps ownership; the pointer is null when loading failed.
  return it->second.get();
}

void BaseFactory::PushItem(const std::string& itemName, engine::GameObject* item) {
  if (!item || item->IsDestroyed()) return;
  item->SetActive(false);
  item->SetParent(itemCollectTrans.get());
  auto it = objectPoolDict.find(itemName);
  if (it != objectPoolDict.end())
    it->second.push_back(item->SelfRef());
  else
    engine::Log::Warning("当前字典没有" + itemName + "的栈");
}

size_t BaseFactory::IdleCount(const std::string& itemName) const {
  auto it = objectPoolDict.find(itemName);
  if (it == objectPoolDict.end()) return 0;
  size_t n = 0;
  // Destroyed instances stay in the stack until GetItem pops them, so its size can exceed this
  // count.
  for (auto& r : it->second)
    if (r) ++n;
  return n;
}

}  // namespace frame
