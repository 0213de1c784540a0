#pragma once
#include "engine/Component.h"
#include "frame/IBasePanel.h"

namespace frame {

class UIFacade;

// Base of every full-screen panel. Derived panels declare QB_COMPONENT(Name); a panel with a
// creation step of its own calls BasePanel::Awake() first.
class BasePanel : public engine::Component, public IBasePanel {
 public:
  void EnterPanel() override {}
  void ExitPanel() override {}
  void InitPanel() override {}
  void UpdatePanel() override {}
  // Takes the facade of the running root; stays null when there is none (panels shown by tests).
  void Awake() override;

  UIFacade* mUIFacade = nullptr;
};

}  // namespace frame
