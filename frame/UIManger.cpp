/*
 * Creates the facade with its first scene state and keeps the panel objects by name until
 * ClearDict returns them to the pool. The facade calls back into this dictionary to add, show,
 * hide and clear panels.
 */
#include "frame/UIManger.h"

#include "engine/Log.h"
#include "frame/FactoryManager.h"
#include "frame/LoadingSceneState.h"
#include "frame/UIFacade.h"

namespace frame {

UIManger::UIManger() {
  mUIFacade = std::make_unique<UIFacade>(this);
  // The facade must exist first, since the state receives its pointer. Assigning the state
  // directly starts no fade and calls no EnterScene here.
  mUIFacade->currentSceneState = std::make_shared<LoadingSceneState>(mUIFacade.get());
}

// Defined here because the header only forward-declares UIFacade, and unique_ptr needs the
// complete type to delete it.
UIManger::~UIManger() = default;

engine::GameObject* UIManger::PanelObject(const std::string& uiPanelName) const {
  for (const auto& e : currentScenePanelDict)
    if (e.name == uiPanelName) return e.go.get();
  return nullptr;
}

void UIManger::AddPanelObject(const std::string& uiPanelName, engine::GameObject* go) {
  engine::Ref<engine::GameObject> ref = go ? go->SelfRef() : engine::Ref<engine::GameObject>();
  for (auto& e : currentScenePanelDict)
    if (e.name == uiPanelName) {
      e.go = ref;
      return;
    }
  currentScenePanelDict.push_back({uiPanelName, ref});
}

engine::GameObject* UIManger::ShowPanelInDict(const std::string& uiPanelName) {
  engine::GameObject* go = PanelObject(uiPanelName);
  if (!go) {
    engine::Log::Warning(kMissingPanel);
    return nullptr;
  }
  go->SetActive(true);
  return go;
}

void UIManger::HidePanelInDict(const std::string& uiPanelName) {
  engine::GameObject* go = PanelObject(uiPanelName);
  if (!go) {
    engine::Log::Warning(kMissingPanel);
    return;
  }
  go->SetActive(false);
}

void UIManger::PushUIPanel(const std::string& uiPanelName, engine::GameObject* uiPanelGo) {
  if (FactoryManager* f = FactoryManager::Instance())
    f->PushObjectToFactory(FactoryType::UIPanelFactory, uiPanelName, uiPanelGo);
}

void UIManger::ClearDict() {
  // An instance is named after its template plus the 7-character "(Clone)".
  constexpr size_t kCloneSuffix = 7;
  for (auto& e : currentScenePanelDict) {
    engine::GameObject* go = e.go.get();
    if (!go) continue;
    // "ShopPanel(Clone)" has 16 characters, so the first 9, "ShopPanel", become the pool key. A
    // name of 7 characters or fewer is used whole.
    std::string name =
        go->name.size() > kCloneSuffix ? go->name.substr(0, go->name.size() - kCloneSuffix) : go->name;
    PushUIPanel(name, go);
  }
  currentScenePanelDict.clear();
}

}  // namespace frame
