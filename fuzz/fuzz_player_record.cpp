// Arbitrary bytes as the stored player record, read as the game reads it at start-up, then its
// board put on a live game screen. Whatever the bytes, the record that results has every field
// in range and writes back as itself; a value that was not a record is kept aside byte for
// byte; the board built from it has each block in its own cell, a number a block can carry and
// links only to the cells beside it.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "board/Block.h"
#include "board/BoardRegistry.h"
#include "board/MergeGameLogic.h"
#include "board/RoundServices.h"
#include "challenges/GameTarget.h"
#include "engine/BoundedJson.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/FactoryManager.h"
#include "frame/GameContext.h"
#include "player/PlayerData.h"
#include "player/PlayerManager.h"

namespace {

using board::MergeGameLogic;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_player_record: %s\n", what);
  std::abort();
}

class QuietServices : public board::RoundServices {
 public:
  void PlayEffectMusic(const std::string&) override {}
  void PlayBGMusic(const std::string&) override {}
  bool IsVibrateOpen() override { return false; }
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

// One engine, store and game screen for the whole run; each input starts from an empty board.
struct World {
  engine::Engine eng;
  std::unique_ptr<engine::SaveStore> store;
  QuietServices services;
  player::PlayerManager screenPlayer;
  MergeGameLogic* logic = nullptr;

  World() {
    engine::Log::SetStderr(false);
    std::string err;
    store = engine::SaveStore::Open(":memory:", &err);
    Check(store != nullptr, "cannot open the store");
    eng.SetSaveStore(store.get());
    eng.resources.SetRoot(QUORBIT_ASSET_DIR);
    board::RegisterBoardComponents();
    engine::GameObject* root = eng.CreateObject("GameManager");
    frame::FactoryManager::Instance()->SetItemCollectTrans(root);
    screenPlayer.GetPlayerData()->isNewUser = false;
    screenPlayer.GetPlayerData()->has1DLogin = true;
    screenPlayer.GetPlayerData()->dailyChallengeShowTimes = 3;
    frame::GameContext::SetBoardServices(&services);
    frame::GameContext::SetPlayers(&screenPlayer);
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
    logic->isGamePaused = true;  // the board only holds what each input lays out
  }
};

World& TheWorld() {
  static World* w = new World();  // kept for the whole run
  return *w;
}

void CheckBoard(MergeGameLogic& logic) {
  constexpr int kColumns = 6, kCells = 48;
  for (int i = 0; i < kCells; ++i) {
    board::Block* b = logic.blockRef[i];
    if (!b) continue;
    Check(b->blockIndex == i, "a block is not in its own cell");
    Check(b->blockNumber >= 1 && b->blockNumber <= 24, "a block carries a number no block can");
    for (int j : b->connectBlockIndexes) {
      Check(j >= 0 && j < kCells, "a link leaves the board");
      const bool beside = (j == i + 1 && i % kColumns != kColumns - 1) || (j == i - 1 && i % kColumns != 0) ||
                          j == i + kColumns || j == i - kColumns;
      Check(beside, "a link to a cell that is not beside it");
    }
  }
  Check(std::isfinite(logic.curLevelTimer) && std::isfinite(logic.newLevelTimer), "a timer is not finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  World& w = TheWorld();
  const std::string key = player::PlayerManager::SaveKey();
  const std::string value(reinterpret_cast<const char*>(data), size);
  for (const char* k : {"player_data_save", "player_data_save.unreadable", "player_data_save.unreadable.2"})
    Check(w.store->Remove(k), "remove failed");
  Check(w.store->Save(key, value), "save failed");

  player::PlayerManager m;
  m.SetStore(w.store.get());
  m.ReadData();
  player::PlayerData& d = *m.GetPlayerData();
  Check(d.ClampToRanges("check") == 0, "a field is out of range after loading");

  nlohmann::json parsed;
  const bool isRecord = engine::ParseBoundedJson(value, parsed) == engine::JsonRead::Ok && parsed.is_object();
  if (!isRecord) {
    Check(w.store->Load(key + ".unreadable") == value,
          "a value that is no record was not kept aside as read");
    Check(!w.store->Exists(key + ".unreadable.2"), "kept aside twice");
  }

  // What the game writes back reads back as the same record.
  Check(m.SaveData(), "saving the record failed");
  const std::string written = w.store->Load(key).value_or("");
  player::PlayerManager again;
  again.SetStore(w.store.get());
  again.ReadData();
  Check(again.Dump() == m.Dump(), "the written record reads back different");
  Check(w.store->Load(key) == written, "reading the written record changed it");

  // The stored board on a live screen.
  std::string err;
  Check(w.logic->BoardClear(&err), "clearing the board failed");
  player::PlayerData* screenRecord = w.screenPlayer.GetPlayerData();
  screenRecord->blockData = d.blockData;
  screenRecord->blockConnectData = d.blockConnectData;
  screenRecord->curLevelTime = d.curLevelTime;
  screenRecord->newLevelTime = d.newLevelTime;
  w.logic->LoadBlockFromPlayerData();
  CheckBoard(*w.logic);
  w.logic->SaveBlockToPlayerData();
  for (int n : screenRecord->blockData) Check(n >= 0 && n <= 24, "the snapshot holds a number no block can");
  Check(w.logic->BoardClear(&err), "clearing the board failed");
  w.eng.Tick(1.0f / 60.0f);  // lets the removed blocks go back to their pool
  engine::Log::ClearCapture();
  return 0;
}
