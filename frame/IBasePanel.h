#pragma once

namespace frame {

// What the UI facade asks of a full-screen panel. InitPanel runs once per scene-state entry;
// the other three are hooks a panel calls for itself.
class IBasePanel {
 public:
  virtual ~IBasePanel() = default;
  virtual void InitPanel() = 0;
  virtual void EnterPanel() = 0;
  virtual void ExitPanel() = 0;
  virtual void UpdatePanel() = 0;
};

}  // namespace frame
