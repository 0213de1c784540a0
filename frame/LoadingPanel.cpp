/*
 * Awake schedules the scene change once, while Update separately counts time for the progress bar;
 * the bar does not trigger the change.
 */
#include "frame/LoadingPanel.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Layout.h"
#include "frame/MergeGameSceneState.h"
#include "frame/StartSceneState.h"
#include "frame/UIFacade.h"

namespace frame {

void LoadingPanel::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  ctx.RefComponent(f, "img_Progress", img_Progress);
}

void LoadingPanel::Awake() {
  BasePanel::Awake();
  // The callback holds a weak handle and checks it, so a panel destroyed during the wait is not
  // touched.
  auto self = SelfRef<LoadingPanel>();
  engine::Engine::Current().scheduler.After(
      kDelay,
      [self] {
        if (LoadingPanel* p = self.get()) p->LoadNextScene();
      },
      gameObject());
}

void LoadingPanel::Update(float dt) {
  mElapsed += dt;
  // Half the delay, 1.5 s, gives 0.5; later frames are capped at 1.
  if (engine::Image* bar = img_Progress.get()) bar->fillAmount = std::min(1.0f, mElapsed / kDelay);
}

void LoadingPanel::LoadNextScene() {
  if (!mUIFacade) return;
  if (mUIFacade->NeedsGameScene())
    mUIFacade->ChangeSceneState<MergeGameSceneState>();
  else
    mUIFacade->ChangeSceneState<StartSceneState>();
}

}  // namespace frame
