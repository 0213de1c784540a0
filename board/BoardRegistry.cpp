#include "board/BoardRegistry.h"

#include "board/Block.h"
#include "board/BlockAnimator.h"
#include "board/MergeGameLogic.h"
#include "board/ParticleBurst.h"
#include "board/ParticleSystem.h"
#include "engine/Layout.h"
#include "frame/BackKey.h"
#include "frame/GameContext.h"

namespace board {

namespace {
// The registry hands back a plain component, so the cast picks out a MergeGameLogic; for another
// type or null the call does nothing. The bool argument is dropped.
void Bind(const char* name, void (MergeGameLogic::*method)()) {
  engine::ComponentRegistry::RegisterMethod(MergeGameLogic::kTypeName, name,
                                            [method](engine::Component* c, bool) {
                                              if (auto* logic = dynamic_cast<MergeGameLogic*>(c))
                                                (logic->*method)();
                                            });
}
}  // namespace

void RegisterBoardComponents() {
  // The selection screen starts a challenge on the open board, if any.
  frame::RoundControl& round = frame::GameContext::Round();
  round.running = [] { return MergeGameLogic::instance != nullptr; };
  round.resume = [] { MergeGameLogic::instance->GameResumed(); };
  round.start = [] { MergeGameLogic::instance->StartGame(); };
  engine::ComponentRegistry::Register<Block>();
  engine::ComponentRegistry::Register<BlockAnimator>();
  engine::ComponentRegistry::Register<ParticleSystem>();
  engine::ComponentRegistry::Register<ParticleBurst>();
  engine::ComponentRegistry::Register<MergeGameLogic>();
  // The panels' layouts say what Escape and Back do on them.
  engine::ComponentRegistry::Register<frame::BackKey>();
  // Methods the game screen's buttons are bound to.
  Bind("ShowGamePausedPanel", &MergeGameLogic::ShowGamePausedPanel);
  Bind("GamePaused", &MergeGameLogic::GamePaused);
  Bind("GameResumed", &MergeGameLogic::GameResumed);
  Bind("GameWaitingContinue", &MergeGameLogic::GameWaitingContinue);
  Bind("ReachPanelContinue", &MergeGameLogic::ReachPanelContinue);
  Bind("ShareScore", &MergeGameLogic::ShareScore);
  Bind("ShowAfterRvAdPanel", &MergeGameLogic::ShowAfterRvAdPanel);
  Bind("ShowRvAd", &MergeGameLogic::ShowRvAd);
  Bind("FinishWatchingRvAd", &MergeGameLogic::FinishWatchingRvAd);
  Bind("ShowGameEndAnim", &MergeGameLogic::ShowGameEndAnim);
  Bind("StartGame", &MergeGameLogic::StartGame);
  Bind("NewGameStartAfterGuide", &MergeGameLogic::NewGameStartAfterGuide);
}

}  // namespace board
