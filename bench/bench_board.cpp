// Board speed: a full board's frame, a drag step across the board, a four-block group merge and
// the snapshot into the player record.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "board/Block.h"
#include "board/BoardRegistry.h"
#include "board/MergeGameLogic.h"
#include "board/RoundServices.h"
#include "challenges/GameTarget.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "frame/FactoryManager.h"
#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"

namespace {

using board::Block;
using board::MergeGameLogic;

class QuietServices : public board::RoundServices {
 public:
  void PlayEffectMusic(const std::string&) override {}
  void PlayBGMusic(const std::string&) override {}
  bool IsVibrateOpen() override { return true; }
  void MergeVibrate() override {}
  bool IsRewardedAdReady() override { return false; }
  void ShowRewardedAd() override {}
  void LogCommonEvent(const std::string&, const std::string&, int) override {}
  void LogTenjinCommonEvent(const std::string&, const std::string&, int) override {}
  void SendStartTrialEvent(const std::string&, const std::string&, int) override {}
  void SendCustomEvent(const std::string&, const std::string&, int) override {}
  void LogError(const std::string&) override {}
  void UnlockAchievement(board::Achievement) override {}
  void GameShare() override {}
  void ShowPanel(const std::string&) override {}
  void HandleChallengeWin(challenges::GameTarget&) override {}
};

// A game screen with its controller, as the board tests build it.
struct Screen {
  engine::Engine eng;
  QuietServices services;
  player::PlayerManager pm;
  MergeGameLogic* logic = nullptr;

  Screen() {
    eng.resources.SetRoot(QUORBIT_ASSET_DIR);
    board::RegisterBoardComponents();
    engine::GameObject* root = eng.CreateObject("GameManager");
    frame::FactoryManager::Instance()->SetItemCollectTrans(root);
    pm.GetPlayerData()->isNewUser = false;
    pm.GetPlayerData()->has1DLogin = true;
    pm.GetPlayerData()->dailyChallengeShowTimes = 3;
    frame::GameContext::SetBoardServices(&services);
    frame::GameContext::SetPlayers(&pm);
    engine::GameObject* screen = eng.CreateObject("GameScreen");
    screen->SetActive(false);
    for (const char* n : {"emp_BlockBgs", "emp_Blocks", "emp_Particles", "obj_ForDelay"})
      eng.CreateObject(n, screen);
    eng.CreateObject("img_TimeProgress", screen)->AddComponent<engine::Image>();
    engine::GameObject* fly = eng.CreateObject("sprite_Merge20Anim", screen);
    fly->AddComponent<engine::SpriteRenderer>();
    fly->SetActive(false);
    logic = screen->AddComponent<MergeGameLogic>();
    screen->SetActive(true);
    eng.Tick(1.0f / 60.0f);
    Clear();
  }
  ~Screen() {
    frame::GameContext::SetBoardServices(nullptr);
    frame::GameContext::SetPlayers(nullptr);
  }
  void Clear() {
    std::string err;
    logic->BoardClear(&err);
    logic->curLevelTimer = 0;
    logic->newLevelTimer = 1e9f;
  }
  // Rows 0..6 full, no two equal numbers side by side or stacked, a few links.
  void FullBoard() {
    Clear();
    std::string err;
    for (int i = 0; i < 42; ++i) logic->BoardPut(i, 1 + (i % 6 + 2 * (i / 6)) % 9, &err);
    for (int i : {0, 2, 8, 14, 20, 26}) logic->BoardLink(i, i + 1, &err);
    for (int i : {3, 10, 17}) logic->BoardLink(i, i + 6, &err);
  }
};

void BM_FullBoardFrame(benchmark::State& state) {
  Screen s;
  s.FullBoard();
  std::vector<Block*> blocks;
  for (Block* b : s.logic->blockRef)
    if (b) blocks.push_back(b);
  const float dt = 1.0f / 60.0f;
  for (auto _ : state) {
    s.logic->Update(dt);
    for (Block* b : blocks) b->Update(dt);
    benchmark::ClobberMemory();
  }
  state.counters["blocks"] = static_cast<double>(blocks.size());
}
BENCHMARK(BM_FullBoardFrame);

// The same frame through the engine: input, every component, timers, tweens.
void BM_FullBoardEngineTick(benchmark::State& state) {
  Screen s;
  s.FullBoard();
  for (auto _ : state) s.eng.Tick(1.0f / 60.0f);
}
BENCHMARK(BM_FullBoardEngineTick);

void BM_DragStepAcrossTheBoard(benchmark::State& state) {
  Screen s;
  std::string err;
  s.logic->BoardPut(0, 5, &err);
  Block* b = s.logic->blockRef[0];
  b->OnPointerDown({-450, -740});
  const engine::Vec3 far[2] = {MergeGameLogic::CalBlockPos(47), MergeGameLogic::CalBlockPos(0)};
  int k = 0;
  for (auto _ : state) {
    b->BlockMoving(far[k]);
    k ^= 1;
  }
  if (b->blockIndex != 0 && b->blockIndex != 47) state.SkipWithError("walk did not cross the board");
}
BENCHMARK(BM_DragStepAcrossTheBoard);

void BM_GroupDragStepAcrossTheBoard(benchmark::State& state) {
  Screen s;
  std::string err;
  // A group of four in a row with a column of blocks to walk around nothing: the walk crosses.
  s.logic->BoardPut(0, 1, &err);
  s.logic->BoardPut(1, 2, &err);
  s.logic->BoardPut(6, 3, &err);
  s.logic->BoardPut(7, 4, &err);
  s.logic->BoardLink(0, 1, &err);
  s.logic->BoardLink(0, 6, &err);
  s.logic->BoardLink(1, 7, &err);
  Block* b = s.logic->blockRef[0];
  b->OnPointerDown({-450, -740});
  const engine::Vec3 far[2] = {MergeGameLogic::CalBlockPos(40), MergeGameLogic::CalBlockPos(0)};
  int k = 0;
  for (auto _ : state) {
    b->BlockMoving(far[k]);
    k ^= 1;
  }
}
BENCHMARK(BM_GroupDragStepAcrossTheBoard);

void BM_CheckMergePlusGroupOfFour(benchmark::State& state) {
  Screen s;
  std::string err;
  auto layout = [&] {
    s.Clear();
    // Row 1: 1-2-3-4 linked; row 0 below: 1 2 3 4; every member merges straight down.
    for (int i = 0; i < 4; ++i) {
      s.logic->BoardPut(i, i + 1, &err);
      s.logic->BoardPut(6 + i, i + 1, &err);
    }
    for (int i = 6; i < 9; ++i) s.logic->BoardLink(i, i + 1, &err);
  };
  // Warm the pools: every object a merge takes comes from a stack after the first rounds.
  for (int i = 0; i < 8; ++i) {
    layout();
    s.logic->CheckMergePlus(0, 6);
    for (int f = 0; f < 60; ++f) s.eng.Tick(1.0f / 60.0f);
  }
  // Only the merge call is timed (the layout and the frames that return the bursts are not).
  int merges = 0;
  for (auto _ : state) {
    layout();
    const auto t0 = std::chrono::steady_clock::now();
    merges += s.logic->CheckMergePlus(0, 6) ? 1 : 0;
    const auto t1 = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    // Bursts back to their pool, as they go when their particles stop.
    std::vector<engine::GameObject*> bursts;
    for (auto& ch : s.logic->emp_Particles->children())
      if (ch->activeSelf()) bursts.push_back(ch.get());
    for (auto* b : bursts)
      frame::FactoryManager::Instance()->PushObjectToFactory(frame::FactoryType::GameFactory, "ParticleRoot",
                                                             b);
    s.eng.scheduler.Update(0.2f);  // the merge pauses end
  }
  if (merges != static_cast<int>(state.iterations())) state.SkipWithError("a merge did not happen");
}
BENCHMARK(BM_CheckMergePlusGroupOfFour)->UseManualTime();

// Pieces of a merge, for finding where its time goes.
void BM_ParticleBurstFromPool(benchmark::State& state) {
  Screen s;
  std::string err;
  s.logic->BoardPut(0, 9, &err);
  for (auto _ : state) {
    s.logic->PlayBlockParticle(0);
    engine::GameObject* burst = s.logic->emp_Particles->children().back().get();
    frame::FactoryManager::Instance()->PushObjectToFactory(frame::FactoryType::GameFactory, "ParticleRoot",
                                                           burst);
  }
}
BENCHMARK(BM_ParticleBurstFromPool);

void BM_BlockFromPoolAndBack(benchmark::State& state) {
  Screen s;
  std::string err;
  for (auto _ : state) {
    s.logic->BoardPut(0, 9, &err);
    s.logic->blockRef[0]->DestoryBlock();
    s.logic->blockRef[0] = nullptr;
  }
}
BENCHMARK(BM_BlockFromPoolAndBack);

void BM_Snapshot(benchmark::State& state) {
  Screen s;
  s.FullBoard();
  for (auto _ : state) {
    s.logic->SaveBlockToPlayerData();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Snapshot);

}  // namespace

BENCHMARK_MAIN();
