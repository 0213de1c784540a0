#include "app/GameHooks.h"
#include "app/GameRoot.h"
#include "app/SceneInfo.h"
#include "board/BoardRegistry.h"
#include "board/MergeGameLogic.h"
#include "challenges/ChallengesRegistry.h"
#include "challenges/DailyChallengeManager.h"
#include "frame/FrameRegistry.h"
#include "frame/GameManager.h"
#include "frame/ScreenNotice.h"
#include "player/PlayerManager.h"
#include "rounds/RoundsRegistry.h"
#include "services/AudioManager.h"
#include "services/DesktopNativePlatform.h"
#include "services/EventRecorder.h"
#include "services/NativeManager.h"
#include "services/SimulatedAdSdk.h"

namespace quorbit {

namespace {

// Returns the error text, empty when the whole string is a number. stoi stops at the first
// character it cannot use, so "12x" reads 12 with used at 2 of 3 characters and is refused; no
// digits or an overflow makes it throw.
std::string ToInt(const std::string& s, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(s, &used);
    if (used != s.size()) return "bad integer \"" + s + "\"";
  } catch (const std::exception&) {
    return "bad integer \"" + s + "\"";
  }
  return "";
}

// Relies on dump's default error handling, which throws on a string that is not valid UTF-8.
bool IsUtf8(const std::string& s) {
  try {
    (void)nlohmann::json(s).dump();
  } catch (const nlohmann::json::exception&) {
    return false;
  }
  return true;
}

}  // namespace

void SetUpGame(GameHooks& hooks) {
  InstallGameRoot();
  frame::RegisterFrameComponents();
  board::RegisterBoardComponents();
  rounds::RegisterRoundsComponents();
  challenges::RegisterChallengeComponents();

  // The desktop and browser bridge's notices ("Copied to the clipboard ...") show on the screen.
  services::NativeManager::Desktop().notice = [](const std::string& text) {
    frame::ScreenNotice::Show(text);
  };

  hooks.describeScene = DescribeScene;
  hooks.dumpEvents = [] { return services::EventRecorder::DumpJson(); };
  hooks.dumpAudio = [] { return services::DumpAudio(); };
  hooks.dumpNative = [] { return services::DumpNative(); };
  hooks.dumpChallenges = [] { return challenges::DailyChallengeManager::Instance()->DumpChallenges(); };

  hooks.dumpPlayer = []() -> nlohmann::json {
    auto* gm = frame::GameManager::Instance();
    if (!gm || !gm->playerManager) return nullptr;
    return nlohmann::json::parse(
        gm->playerManager->Dump().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  };
  hooks.playerSet = [](const std::vector<std::string>& a) -> std::string {
    auto* gm = frame::GameManager::Instance();
    if (!gm || !gm->playerManager) return "there is no player record yet";
    // The record is stored and dumped as JSON text, which holds UTF-8 only.
    if (!IsUtf8(a[1])) return "player set: the value is not UTF-8 text";
    std::string err;
    if (!gm->playerManager->SetField(a[0], a[1], &err)) return err;
    return "";
  };

  hooks.dumpBoard = []() -> nlohmann::json {
    if (!board::MergeGameLogic::instance) return nullptr;
    return board::MergeGameLogic::instance->DumpBoard();
  };
  hooks.board = [](const std::vector<std::string>& a) -> std::string {
    auto* logic = board::MergeGameLogic::instance;
    if (!logic) return "there is no board: the game screen is not open";
    std::string err;
    if (a[0] == "clear") return logic->BoardClear(&err) ? "" : err;
    int x = 0, y = 0;
    if (std::string e = ToInt(a[1], x); !e.empty()) return e;
    if (std::string e = ToInt(a[2], y); !e.empty()) return e;
    bool ok = a[0] == "put" ? logic->BoardPut(x, y, &err) : logic->BoardLink(x, y, &err);
    return ok ? "" : err;
  };

  hooks.ads = [](const std::vector<std::string>& a) -> std::string {
    services::SimulatedAdSdk::Mode m;
    if (!services::SimulatedAdSdk::ParseMode(a[0], m)) return "unknown ads mode \"" + a[0] + "\"";
    services::SimulatedAdSdk::SetMode(m);
    return "";
  };
}

}  // namespace quorbit
