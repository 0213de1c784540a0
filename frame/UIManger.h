#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Ref.h"

namespace frame {

class UIFacade;

// Owns the UI facade and the panel objects of the current scene state, which it hands back to
// the panel pool when the state ends. Made once by the root at start-up.
class UIManger {
 public:
  UIManger();
  ~UIManger();
  UIManger(const UIManger&) = delete;
  UIManger& operator=(const UIManger&) = delete;

  struct PanelEntry {
    std::string name;
    engine::Ref<engine::GameObject> go;
  };

  std::unique_ptr<UIFacade> mUIFacade;
  // In the order the state added them.
  std::vector<PanelEntry> currentScenePanelDict;

  // The panel object, activated; null (and a log line) when the state has no such panel.
  engine::GameObject* ShowPanelInDict(const std::string& uiPanelName);
  void HidePanelInDict(const std::string& uiPanelName);
  void PushUIPanel(const std::string& uiPanelName, engine::GameObject* uiPanelGo);
  // Every panel object back to the pool under its template name, then an empty dictionary.
  void ClearDict();

  // Adds (or replaces) an entry; the facade's AddPanelToDict fills it from the pool.
  void AddPanelObject(const std::string& uiPanelName, engine::GameObject* go);
  // The live object under the name, or null.
  engine::GameObject* PanelObject(const std::string& uiPanelName) const;

  static constexpr const char* kMissingPanel = "不存在需要显示的panel";
};

}  // namespace frame
