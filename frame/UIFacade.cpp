/*
 * Changes scene states behind a fading mask and keeps the running state's panels on the canvas.
 * ChangeSceneState stores the old and new states, then a chain of tween callbacks fades in, exits
 * the old one, enters the new one, fades out and accepts requests again. Panels pass through two
 * dictionaries: the UIManger one holds pooled objects, and InitDict builds from it the one here,
 * which holds their IBasePanel components. A panel therefore has to be added before InitDict runs.
 */
#include "frame/UIFacade.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/FactoryManager.h"
#include "frame/FrameHooks.h"
#include "frame/GameManager.h"
#include "frame/UIManger.h"

namespace frame {

UIFacade::UIFacade(UIManger* uiManager) : mUIManager(uiManager) {
  if (GameManager* root = GameManager::Instance()) {
    gameManager = root->SelfRef<GameManager>();
    mPlayerManager = root->playerManager.get();
  }
  // Looked up before the masks are made, because CreateUIAndSetUIPosition parents them to
  // canvasTransform.
  if (engine::GameObject* canvas = engine::Engine::Current().Find("Canvas"))
    canvasTransform = canvas->SelfRef();
  else
    engine::Log::Error("UIFacade: no object named Canvas; panels stay where the pool leaves them");
  if (engine::GameObject* m = CreateUIAndSetUIPosition("Img_Mask")) {
    mask = m->SelfRef();
    if (auto* img = m->GetComponent<engine::Image>()) maskImage = img->SelfRef<engine::Image>();
  }
  if (engine::GameObject* m = CreateUIAndSetUIPosition("Img_MaskLoading")) loadingMask = m->SelfRef();
  HideLoadingMask();
}

// With children A B C D, moving A to index 1 first gives B C D A; then C and D, the children from
// index 1 up to A, go behind it in turn, giving B A C D. A negative index counts as 0.
void UIFacade::SetSiblingIndex(engine::GameObject* go, int index) {
  if (!go) return;
  engine::GameObject* parent = go->parent();
  if (!parent) return;
  // Only first/last moves exist: put it last, then move the ones that belong after it behind it.
  go->SetAsLastSibling();
  int n = parent->ChildCount();
  if (index < 0) index = 0;
  if (index >= n - 1) return;
  // Collected before anything moves, since each SetAsLastSibling shifts the indices that GetChild
  // reads.
  std::vector<engine::GameObject*> after;
  for (int i = index; i < n - 1; ++i) after.push_back(parent->GetChild(i));
  for (engine::GameObject* g : after) g->SetAsLastSibling();
}

engine::GameObject* UIFacade::CreateUIAndSetUIPosition(const std::string& uiName) {
  FactoryManager* f = FactoryManager::Instance();
  engine::GameObject* go = f ? f->GetObjectResource(FactoryType::UIFactory, uiName) : nullptr;
  if (!go) return nullptr;
  if (engine::GameObject* canvas = canvasTransform.get()) go->SetParent(canvas);
  go->localPosition = {0, 0, 0};
  go->localScale = {1, 1, 1};
  return go;
}

// ---------------------------------------------------------------- transitions

void UIFacade::PlaceOverPanels(engine::GameObject* popup) {
  engine::GameObject* canvas = canvasTransform.get();
  if (!popup || !canvas) return;
  if (popup->parent() != canvas) popup->SetParent(canvas);
  popup->SetAsLastSibling();
  // The loading mask comes second in this list so that it ends up above the transition mask.
  for (engine::GameObject* m : {mask.get(), loadingMask.get()})
    if (m && m->parent() == canvas) m->SetAsLastSibling();
}

void UIFacade::ChangeSceneState(std::shared_ptr<IBaseSceneState> baseSceneState) {
  if (isSceneChanging || !baseSceneState) return;
  // Stays set through both fades until ChangeSceneStateFinish clears it; the same goes for the
  // mask's hitTarget.
  isSceneChanging = true;
  // While the screen changes the mask takes every touch, also when it is still transparent.
  if (engine::GameObject* m = mask.get()) m->hitTarget = true;
  lastSceneState = currentSceneState;
  ShowMask();
  // The new state counts as current from here on, although its EnterScene runs only once the
  // fade-in completes.
  currentSceneState = std::move(baseSceneState);
}

engine::TweenHandle UIFacade::FadeMaskTo(float alpha) {
  auto& tweens = engine::Engine::Current().tweens;
  if (engine::Image* img = maskImage.get())
    return tweens.ColorTo(img, engine::Color{0, 0, 0, alpha}, kFadeSeconds);
  // Without a mask the transition keeps its timing; there is just nothing to see.
  engine::Log::Warning("UIFacade: no transition mask; switching scenes without a fade");
  return tweens.Float(0, 1, kFadeSeconds, [](float) {});
}

void UIFacade::ShowMask() {
  SetSiblingIndex(mask.get(), kMaskSiblingIndex);
  // The callback holds a bare this, so the facade must outlive the fade; HideMask relies on the
  // same.
  FadeMaskTo(1).OnComplete([this] { ExitSceneComplete(); });
}

// Runs under the fully faded-in mask. The old state exits before the new one enters, as both share
// this facade and its panel dictionaries.
void UIFacade::ExitSceneComplete() {
  if (lastSceneState) lastSceneState->ExitScene();
  if (currentSceneState) currentSceneState->EnterScene();
  HideMask();
}

void UIFacade::HideMask() {
  // Placed anew because entering the new state may have changed the canvas's children, and with
  // them the mask's position.
  SetSiblingIndex(mask.get(), kMaskSiblingIndex);
  FadeMaskTo(0).OnComplete([this] { ChangeSceneStateFinish(); });
}

void UIFacade::ChangeSceneStateFinish() {
  isSceneChanging = false;
  if (engine::GameObject* m = mask.get()) m->hitTarget = false;
}

void UIFacade::ShowLoadingMask() {
  engine::GameObject* m = loadingMask.get();
  if (!m) return;
  m->SetActive(true);
  SetSiblingIndex(m, kLoadingMaskSiblingIndex);
}

void UIFacade::HideLoadingMask() {
  engine::GameObject* m = loadingMask.get();
  if (!m) return;
  SetSiblingIndex(m, kLoadingMaskSiblingIndex);
  m->SetActive(false);
}

// ---------------------------------------------------------------- panel dictionary

void UIFacade::AddPanelToDict(const std::string& uiPanelName) {
  FactoryManager* f = FactoryManager::Instance();
  engine::GameObject* go = f ? f->GetObjectResource(FactoryType::UIPanelFactory, uiPanelName) : nullptr;
  // A missing template was logged by the pool; the state simply goes without that panel.
  if (go) mUIManager->AddPanelObject(uiPanelName, go);
}

engine::GameObject* UIFacade::ShowPanelInDict(const std::string& uiPanelName) {
  return mUIManager->ShowPanelInDict(uiPanelName);
}

void UIFacade::HidePanelInDict(const std::string& uiPanelName) {
  mUIManager->HidePanelInDict(uiPanelName);
}

// Calling this again runs InitPanel on each panel once more but adds no second entry, because an
// entry of the same name is overwritten.
void UIFacade::InitDict() {
  engine::GameObject* canvas = canvasTransform.get();
  for (const auto& entry : mUIManager->currentScenePanelDict) {
    engine::GameObject* go = entry.go.get();
    if (!go) continue;
    if (canvas) go->SetParent(canvas);
    go->localPosition = {0, 0, 0};
    go->localScale = {1, 1, 1};
    IBasePanel* panel = go->GetComponent<IBasePanel>();
    if (!panel) {
      engine::Log::Warning(kNoPanelComponent);
      continue;
    }
    panel->InitPanel();
    auto* comp = dynamic_cast<engine::Component*>(panel);
    // The raw panel pointer cannot tell whether its object still exists, so a component reference
    // is stored beside it. If the cast fails the reference stays empty and GetPanel returns null.
    PanelEntry e{entry.name, comp ? comp->SelfRef() : engine::Ref<engine::Component>(), panel};
    bool replaced = false;
    for (auto& old : currentScenePanelDict)
      if (old.name == entry.name) {
        old = e;
        replaced = true;
      }
    if (!replaced) currentScenePanelDict.push_back(e);
  }
}

void UIFacade::ClearDict() {
  // The component entries go first, so none still points at a panel once the objects return to the
  // pool.
  currentScenePanelDict.clear();
  mUIManager->ClearDict();
}

IBasePanel* UIFacade::GetPanel(const std::string& uiPanelName) const {
  for (const auto& e : currentScenePanelDict)
    if (e.name == uiPanelName) return e.component ? e.panel : nullptr;
  return nullptr;
}

bool UIFacade::NeedsGameScene() const {
  return Hooks().needsGameScene && Hooks().needsGameScene(mPlayerManager);
}

// ---------------------------------------------------------------- audio pass-throughs

void UIFacade::PlayButtonAudioClip() {
  FactoryManager* f = FactoryManager::Instance();
  // Without a factory the clip is null and the hook is still called, so playEffect has to accept
  // null.
  const engine::AudioClip* clip = f ? f->GetAudioClip("buttonPress") : nullptr;
  if (Hooks().playEffect) Hooks().playEffect(clip);
}

void UIFacade::CloseOrOpenBGMusic() {
  // An unset hook turns a toggle into a no-op and makes the queries below answer false.
  if (Hooks().toggleBgMusic) Hooks().toggleBgMusic();
}
void UIFacade::CloseOrOpenEffectMusic() {
  if (Hooks().toggleEffectMusic) Hooks().toggleEffectMusic();
}
bool UIFacade::IsEffectOpen() const {
  return Hooks().effectOn && Hooks().effectOn();
}
void UIFacade::OpenOrCloseVibrate() {
  if (Hooks().toggleVibrate) Hooks().toggleVibrate();
}
bool UIFacade::IsVibrateOpen() const {
  return Hooks().vibrateOn && Hooks().vibrateOn();
}

}  // namespace frame
