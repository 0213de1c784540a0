#include "rounds/GameAfterRvAd.h"

#include "board/MergeGameLogic.h"
#include "rounds/PanelSupport.h"

namespace rounds {

void GameAfterRvAd::ClickGetCoins() {
  frame::ui::HideSelf(this);
  // It paused the board when it opened; closed, it no longer holds it.
  if (board::MergeGameLogic* logic = panel::Controller())
    logic->ReleasePause(board::MergeGameLogic::PauseHolder::AfterVideo);
}

}  // namespace rounds
