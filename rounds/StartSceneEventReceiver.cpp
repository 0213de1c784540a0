/*
 * Turns the common-message event into a message box on the start screen. Awake subscribes, and
 * each event then either fills and shows the box or hides it. Showing can move the box out of this
 * object's tree, which is why OnDestroy has to look for it separately.
 */
#include "rounds/StartSceneEventReceiver.h"

#include "board/RoundPanels.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "frame/EventManager.h"
#include "frame/GameContext.h"
#include "frame/GameManager.h"
#include "frame/NexmoorEvents.h"
#include "frame/UIFacade.h"
#include "frame/UIManger.h"

namespace rounds {

void StartSceneEventReceiver::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, f, ctx);
}

void StartSceneEventReceiver::Awake() {
  // The handler captures this, so the subscription is tied to the game object and must not outlive
  // it.
  frame::EventManager::Register<frame::NexmoorEvents::CommonMessagePanel>()
      .Subscribe([this](const frame::NexmoorEvents::CommonMessagePanel& e) {
        if (e.IsShow)
          ShowCommonMessagePanel(e.Title, e.Content, e.Callback);
        else
          HideCommonMessagePanel();
      })
      .AddTo(gameObject());
}

void StartSceneEventReceiver::OnDestroy() {
  // Shown once, the box lives under the kept canvas; it belongs to this screen and goes with it.
  engine::GameObject* box = CommonMsgPanel.get();
  if (box && box->dontDestroyOnLoad() == false && !box->IsPendingDestroy()) {
    // Climbs to the root of the box's tree. Only a box whose root is another object, kept across
    // scene loads, is destroyed here; otherwise it is left to the tree it sits in.
    engine::GameObject* top = box;
    while (top->parent()) top = top->parent();
    if (top != gameObject() && top->dontDestroyOnLoad()) engine::Engine::Current().Destroy(box);
  }
}

void StartSceneEventReceiver::ShowCommonMessagePanel(const std::string& title, const std::string& content,
                                                     std::function<void()> callback) {
  engine::GameObject* box = CommonMsgPanel.get();
  if (!box) return;
  frame::UIFacade* facade = frame::GameContext::Facade();
  // Under the canvas it draws above the panels of the screen.
  if (facade) facade->PlaceOverPanels(box);
  // Init takes the content before the title, the reverse of this method's order. It runs before
  // SetActive, so a hidden box does not appear with its previous text.
  if (auto* panel = box->GetComponent<board::ICommonMsgPanel>())
    panel->Init(content, title, std::move(callback));
  box->SetActive(true);
}

void StartSceneEventReceiver::HideCommonMessagePanel() {
  if (engine::GameObject* box = CommonMsgPanel.get()) box->SetActive(false);
}

}  // namespace rounds
