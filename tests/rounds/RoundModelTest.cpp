// The round flow against a model: seeded random sequences of the player's and the system's events
// (merges of 14 + 14 and 19 + 19, pause / resume / close, the celebrations, a rise due with the top
// row occupied, continues in every ad mode, give up, retry, home, Escape and Back, the app going to
// the background, kill and restart) on the real game screen, with the invariants checked after every frame. A
// failing sequence is shrunk and printed as a driver script. QUORBIT_MODEL_RUNS sets how many
// sequences a run plays (a long run: QUORBIT_MODEL_RUNS=5000).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GameScreenFixture.h"
#include "board/Block.h"
#include "engine/SaveStore.h"
#include "frame/BackKeyRule.h"
#include "frame/GameContext.h"

namespace roundstest {
namespace {

using board::Block;
using board::BlockStatus;
using Holder = MergeGameLogic::PauseHolder;

// QUORBIT_MODEL_SEED plays just that sequence again (the seed a failure names).
uint32_t FirstSeed() {
  const char* v = std::getenv("QUORBIT_MODEL_SEED");
  return v ? static_cast<uint32_t>(std::strtoul(v, nullptr, 10)) : 7000;
}

int ModelRuns() {
  if (std::getenv("QUORBIT_MODEL_SEED")) return 1;
  const char* v = std::getenv("QUORBIT_MODEL_RUNS");
  const int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 12;
}

uint64_t Value(int n) {
  return n >= 0 && n < 63 ? (uint64_t{1} << n) : 0;
}

// The panels that stop play while they are open.
const char* const kPausingPanels[] = {
    "pnl_GamePause",          "pnl_GameWaiting",        "pnl_RewardAd", "pnl_AfterRvAd",
    "pnl_GameReach15",        "pnl_GameReach20",        "pnl_Score",    "pnl_NewScore",
    "dailyChallengeWinPanel", "dailyChallengeFailPanel"};

// Buttons a player may press, each as the driver's `tap` names it.
const char* const kButtons[] = {
    "btn_ShowGamePausedPanel",
    "pnl_GamePause/btn_ClickResume",
    "pnl_GamePause/btn_ClickClose",
    "pnl_GamePause/btn_ClickRetry",
    "pnl_GamePause/btn_ClickBackToStartScene",
    "pnl_GameWaiting/btn_GameWaitingContinue",
    "pnl_RewardAd/btn_ClickGoOnPlaying",
    "pnl_RewardAd/btn_ClickGameOver",
    "pnl_GameReach15/btn_ReachPanelContinue",
    "pnl_GameReach20/btn_ReachPanelContinue",
    "pnl_Score/btn_ClickRetry",
    "pnl_NewScore/btn_ClickRetry",
    "pnl_Score/btn_ClickBackHome",
    "pnl_NewScore/btn_ClickBackHome",
    "pnl_RateUs/btn_ClickClose",
    "dailyChallengeFailPanel/btn_ClickRetryBtn",
    "dailyChallengeFailPanel/btn_ClickCloseBtn",
    "dailyChallengeWinPanel/btn_Continue",
};

// The challenges a sequence plays: a plain one, one against the clock, one with a faster pace.
nlohmann::json ChallengeTarget(int pick) {
  const int type = pick % 3;
  return {{"targetType", type},
          {"targetNumber", 20},
          {"targetCount", 1 + pick / 3 % 2},
          {"targetTime", 25},
          {"timeScale", type == 2 ? 0.6 : 1.0},
          {"upRowCount", type == 2 ? 2 : 1},
          {"dateKey", "20210315"},
          {"index", pick % 3}};
}

const char* const kAdModes[] = {"ready", "no-fill", "fail-show", "close-early"};

// One generated event; `a` and `b` pick among what the moment offers when it is played.
struct Step {
  enum Kind { WAIT, DRAG, PAIR, TOP_ROW, TAP, KEY, APP_PAUSE, ADS, CONTINUES, KILL, CHALLENGE } kind;
  int a = 0, b = 0;
};

std::vector<Step> Generate(std::mt19937& rng, int length) {
  // Weights: taps and waits move the flow on, pairs make the celebrations and the flights.
  const std::vector<std::pair<Step::Kind, int>> weights = {
      {Step::WAIT, 6},      {Step::DRAG, 3}, {Step::PAIR, 4},      {Step::TOP_ROW, 2},
      {Step::TAP, 10},      {Step::KEY, 4},  {Step::APP_PAUSE, 2}, {Step::ADS, 1},
      {Step::CONTINUES, 1}, {Step::KILL, 1}, {Step::CHALLENGE, 1}};
  int total = 0;
  for (auto& w : weights) total += w.second;
  std::vector<Step> steps;
  for (int i = 0; i < length; ++i) {
    int r = std::uniform_int_distribution<int>(0, total - 1)(rng);
    Step s{Step::WAIT};
    for (auto& w : weights) {
      if (r < w.second) {
        s.kind = w.first;
        break;
      }
      r -= w.second;
    }
    s.a = std::uniform_int_distribution<int>(0, 1 << 20)(rng);
    s.b = std::uniform_int_distribution<int>(0, 1 << 20)(rng);
    steps.push_back(s);
  }
  return steps;
}

// The simulated ad network of the driver's `ads` modes, reporting through the panels' callbacks.
class ModelRoundServices : public RecordingRoundServices {
 public:
  std::string mode = "ready";
  FakePanelServices* adCallbacks = nullptr;
  bool IsRewardedAdReady() override { return mode != "no-fill"; }
  void ShowRewardedAd() override {
    ++adShows;
    const std::string m = mode;
    FakePanelServices* p = adCallbacks;
    engine::Engine::Current().scheduler.After(0.5f, [m, p] {
      if (m == "ready") {
        p->completed.OnNext({});
        p->closed.OnNext({});
      } else if (m == "fail-show") {
        p->showFailed.OnNext({});
      } else {
        p->closed.OnNext({});
      }
    });
  }
};

// The game screen of one process, and what survives a kill: the store.
class World {
 public:
  static constexpr float kDt = 1.0f / 60.0f;
  std::unique_ptr<engine::SaveStore> store;
  std::unique_ptr<engine::Engine> eng;
  ModelRoundServices rec;
  FakePanelServices fake{rec};
  std::unique_ptr<player::PlayerManager> pm;
  MergeGameLogic* logic = nullptr;
  uint32_t seed = 1;
  int starts = 0;

  World() {
    std::string err;
    store = engine::SaveStore::Open(":memory:", &err);
    rec.adCallbacks = &fake;
  }
  ~World() { Stop(); }

  player::PlayerData& pd() const { return *pm->GetPlayerData(); }

  // A process starts: the record is read from the store and the game screen opens (the loading
  // screen opens it for a round in progress; otherwise the start screen's PLAY starts a round).
  void Start(bool firstRun) {
    eng = std::make_unique<engine::Engine>();
    eng->resources.SetRoot(QUORBIT_ASSET_DIR);
    eng->random.Seed(seed + static_cast<uint32_t>(starts++));
    engine::LocalDateTime start;
    start.year = 2021, start.month = 3, start.day = 15, start.hour = 10;
    eng->clock.SetFixed(start);
    board::RegisterBoardComponents();
    rounds::RegisterRoundsComponents();
    engine::GameObject* poolRoot = eng->CreateObject("GameManager");
    poolRoot->MarkDontDestroyOnLoad();
    poolRoot->AddComponent<frame::BackKeyRule>();  // as the game's root carries it
    frame::FactoryManager::Instance()->SetItemCollectTrans(poolRoot);
    pm = std::make_unique<player::PlayerManager>();
    pm->SetStore(store.get());
    pm->ReadData();
    if (firstRun) {
      pd().isNewUser = false;
      pd().has1DLogin = true;
      pd().time1DLogin = start;
      pd().dailyChallengeShowTimes = 3;
    }
    if (!pd().isInGaming) pm->SetNormalGameStatus();
    fake.pm = pm.get();
    frame::GameContext::SetBoardServices(&rec);
    frame::GameContext::SetPlayers(pm.get());
    frame::GameContext::SetPanelServices(&fake);
    OpenScreen();
  }
  void OpenScreen() {
    eng->LoadSceneNow(2);
    eng->Tick(kDt);
    logic = MergeGameLogic::instance;
  }
  // The process dies: nothing more is saved.
  void Stop() {
    logic = nullptr;
    eng.reset();
    frame::GameContext::SetPanelServices(nullptr);
    frame::GameContext::SetBoardServices(nullptr);
    frame::GameContext::SetPlayers(nullptr);
  }

  engine::GameObject* Scene() const {
    for (auto& r : eng->Roots())
      if (r->name == "GameScene") return r.get();
    return nullptr;
  }
  engine::GameObject* Obj(const std::string& path) const {
    engine::GameObject* at = Scene();
    if (!at) return nullptr;
    size_t start = 0;
    while (at) {
      const size_t slash = path.find('/', start);
      const std::string part =
          path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      at = at->FindDeep(part);
      if (slash == std::string::npos) break;
      start = slash + 1;
    }
    return at;
  }
  bool Active(const std::string& path) const {
    engine::GameObject* g = Obj(path);
    return g && g->activeInHierarchy();
  }
  // Shown and not covered: a finger on its centre reaches it.
  bool Tappable(const std::string& path) const {
    engine::GameObject* g = Obj(path);
    if (!g || !g->activeInHierarchy()) return false;
    const engine::Rect r = g->WorldRect();
    return eng->HitTest(r.cx, r.cy) == g;
  }
};

struct Failure {
  std::string what;
  int step = -1;
  explicit operator bool() const { return !what.empty(); }
};

// Plays a sequence, checking the invariants after every frame; writes the driver lines of the
// steps that did something to `script`.
class Model {
 public:
  World w;
  std::vector<std::string> script;
  Failure failure;

  explicit Model(uint32_t seed) { w.seed = seed; }

  Failure Play(const std::vector<Step>& steps) {
    script = {"# replay: quorbit --headless --script FILE --data-dir DIR --scene 2 --seed " +
                  std::to_string(w.seed) + " --now 2021-03-15T10:00:00",
              "player set isNewUser false",
              "player set dailyChallengeShowTimes 3",
              "frames 2",
              "app pause",
              "app resume"};
    w.Start(true);
    w.pm->SaveData();  // so that a kill before any save point still finds the set-up record
    NewRound();
    for (size_t i = 0; i < steps.size() && !failure; ++i) {
      current = static_cast<int>(i);
      Run(steps[i]);
      FollowScreens();
    }
    w.Stop();
    return failure;
  }

 private:
  int current = -1;
  // What the model knows of the round on the board.
  int round = -1;             // userRoundCount when it started
  bool decided = false;       // greyed out or showing its result
  bool greyed = false;        // the grey-out of its end has started
  int wins = 0, fails = 0;    // challenge results shown in this round
  int timedTarget = 0;        // the count a challenge against the clock needs; 0 = none
  bool calendarOpen = false;  // over the game screen, with the mask under it
  bool winShown = false, failShown = false;
  bool leaving = false;      // home was pressed
  int scorePanelsShown = 0;  // in this round
  int finishSent = 0;        // "FinishOneRound" events at the round's start
  uint64_t created = 0;      // Σ2ⁿ brought in by the opening board, rises and board aids
  bool sumKnown = false;
  uint64_t snapshotTotal = 0;  // what the last board snapshot holds, 20s counted
  bool snapshotValid = false;
  std::set<const Block*> incomingSeen;
  std::array<int, 48> lastBlockData{};
  int lastSnapshotTwenty = -2;
  bool scoreShownBefore = false;
  bool rebased = false;
  bool wasPaused =
      false;  // at the end of the last frame  // in this frame: the snapshot may hold the board before

  void Fail(const std::string& what) {
    if (!failure) failure = Failure{what, current};
  }
  void Check(bool ok, const std::string& what) {
    if (!ok) Fail(what);
  }

  uint64_t BoardSum() const {
    uint64_t s = 0;
    for (Block* b : w.logic->blockRef)
      if (b && !b->IsTakePlaceBlock()) s += Value(b->blockNumber);
    for (Block* b : w.logic->newLevelBlockRef)
      if (b) s += Value(b->blockNumber);
    return s;
  }
  uint64_t LiveTotal() const {
    return BoardSum() + Value(w.logic->maxNumber) *
                            static_cast<uint64_t>(w.pd().curTwentyCount + w.logic->TwentiesInFlight());
  }
  // What a snapshot stores: the cells (not the incoming row) and the 20s, flying ones included.
  uint64_t CellsTotal() const {
    uint64_t s = 0;
    for (Block* b : w.logic->blockRef)
      if (b && !b->IsTakePlaceBlock()) s += Value(b->blockNumber);
    return s + Value(w.logic->maxNumber) *
                   static_cast<uint64_t>(w.pd().curTwentyCount + w.logic->TwentiesInFlight());
  }
  uint64_t RecordTotal(const nlohmann::json& rec) const {
    uint64_t s = 0;
    for (const auto& n : rec["blockData"])
      if (n.get<int>() > 0) s += Value(n.get<int>());
    return s + Value(w.logic->maxNumber) * static_cast<uint64_t>(rec["curTwentyCount"].get<int>());
  }
  bool Greyed() const {
    for (Block* b : w.logic->blockRef)
      if (b && !b->IsTakePlaceBlock() && (b->startShowGrayAnim || b->grayBlock->activeSelf())) return true;
    return false;
  }
  std::string Holders() const {
    std::string s;
    for (int h = 0; h < static_cast<int>(Holder::kCount); ++h)
      if (w.logic->IsPauseHeld(static_cast<Holder>(h)))
        s += std::string(" ") + MergeGameLogic::PauseHolderName(static_cast<Holder>(h));
    return s;
  }
  int ScorePanels() const { return w.Active("pnl_Score") + w.Active("pnl_NewScore"); }

  void Rebase() {
    created = LiveTotal();
    sumKnown = true;
    incomingSeen.clear();
    for (Block* b : w.logic->newLevelBlockRef)
      if (b) incomingSeen.insert(b);
  }
  void NewRound() {
    round = w.pd().userRoundCount;
    decided = leaving = greyed = false;
    wins = fails = 0;
    // The round's own kind, as it started (the record may be set to another one meanwhile).
    const player::PlayerData& pd = w.pd();
    timedTarget =
        pd.isInChallenge && pd.curGameTarget.targetType == challenges::GameTargetType::TimeLimitedTarget
            ? pd.curGameTarget.targetCount
            : 0;
    calendarOpen = false;
    winShown = failShown = false;
    scorePanelsShown = 0;
    scoreShownBefore = ScorePanels() > 0;
    finishSent = w.rec.Count("FinishOneRound");
    snapshotValid = false;
    lastBlockData = w.pd().blockData;
    lastSnapshotTwenty = w.pd().snapshotTwentyCount;
    Rebase();
  }

  // One frame of the game, then every invariant.
  void Frame() {
    if (failure) return;
    const float timerBefore = w.logic->curLevelTimer;
    const bool pausedBefore = w.logic->isGamePaused;
    const unsigned holdersBefore = w.logic->PauseHolders();
    const int roundBefore = w.pd().userRoundCount;
    const int continuesBefore = w.pd().curLeftRewardAdTimes;
    const int homes = w.fake.homes;
    const size_t panels = w.rec.panels.size();
    w.eng->Tick(World::kDt);
    if (!w.logic) return;
    // What the round had under way is dropped on the way home.
    if (w.fake.homes != homes) leaving = true;
    for (size_t i = panels; i < w.rec.panels.size(); ++i)
      if (w.rec.panels[i] == "DailyChallenge") calendarOpen = true;
    if (w.pd().userRoundCount != roundBefore) {
      NewRound();
      return;
    }
    rebased = w.pd().curLeftRewardAdTimes != continuesBefore;
    if (rebased) Rebase();  // a continue cleared rows
    // A panel that opened or closed inside the frame may have let the board run a part of it.
    CheckAll(timerBefore, pausedBefore && w.logic->PauseHolders() == holdersBefore);
  }

  void CheckAll(float timerBefore, bool steadyPause) {
    MergeGameLogic& g = *w.logic;
    player::PlayerData& pd = w.pd();
    if (Greyed()) greyed = true;
    if (greyed || ScorePanels() > 0 || w.Active("dailyChallengeFailPanel") ||
        w.Active("dailyChallengeWinPanel"))
      decided = true;
    const bool won = w.Active("dailyChallengeWinPanel"), lost = w.Active("dailyChallengeFailPanel");
    if (won && !winShown) ++wins;
    if (lost && !failShown) ++fails;
    winShown = won;
    failShown = lost;
    Check(wins <= 1 && fails <= 1, "a challenge result shown twice in one round");
    Check(wins + fails <= 1, "a challenge both won and lost");

    // The board advances exactly when nothing that pauses it is open.
    bool pausingOpen = false;
    std::string open;
    for (const char* p : kPausingPanels)
      if (w.Active(p)) {
        pausingOpen = true;
        open += std::string(" ") + p;
      }
    // The last 20 a challenge against the clock needs stops the clock while it flies.
    const bool lastFlight = timedTarget > 0 && g.TwentiesInFlight() > 0 &&
                            pd.curTwentyCount + g.TwentiesInFlight() >= timedTarget;
    const bool shouldPause = pausingOpen || decided || leaving || lastFlight || calendarOpen;
    Check(g.isGamePaused == shouldPause, std::string("the board is ") +
                                             (g.isGamePaused ? "paused" : "running") + " with panels [" +
                                             open + " ]" + (decided ? ", round decided" : "") +
                                             (leaving ? ", leaving" : "") + "; held by" + Holders());
    if (steadyPause && g.isGamePaused)
      Check(g.curLevelTimer == timerBefore, "a paused board's clock ran: " + std::to_string(timerBefore) +
                                                " to " + std::to_string(g.curLevelTimer) + ", held by" +
                                                Holders());
    if (!wasPaused && !g.isGamePaused) Check(g.curLevelTimer != timerBefore, "a running board's clock stood");
    wasPaused = g.isGamePaused;
    if (pausingOpen) Check(w.Active("pnl_PopupMask"), "a popup without the mask under it");
    if (!pausingOpen && !leaving && !calendarOpen)
      Check(!w.Active("pnl_PopupMask"), "the mask stays with no popup open");

    // At most one score panel, once per round, with one "FinishOneRound" of each channel.
    const int shown = ScorePanels();
    Check(shown <= 1, "two score panels are open");
    if (shown > 0 && !scoreShownBefore) {
      ++scorePanelsShown;
      Check(greyed, "a score panel in a round that never ended");
    }
    scoreShownBefore = shown > 0;
    Check(scorePanelsShown <= 1, "a second score panel in one round");
    const int finished = w.rec.Count("FinishOneRound") - finishSent;
    Check(finished <= 2, "\"FinishOneRound\" sent more than once in one round");
    if (scorePanelsShown == 1) Check(finished == 2, "a score panel without \"FinishOneRound\"");
    if (decided) Check(!w.Active("pnl_RewardAd"), "the continue offer is open on a decided round");

    CheckBoard();

    // Σ2ⁿ: only rises (their incoming blocks) and continues bring or take numbers.
    for (Block* b : g.newLevelBlockRef)
      if (b && incomingSeen.insert(b).second) created += Value(b->blockNumber);
    bool rising = false;
    for (Block* b : g.newLevelBlockRef) rising = rising || b;
    if (!rising) incomingSeen.clear();
    if (sumKnown && !leaving)
      Check(LiveTotal() == created,
            "the sum of 2^n changed: " + std::to_string(LiveTotal()) + " for " + std::to_string(created));

    // A snapshot holds the board as it is now, each 20 made counted once.
    if (pd.blockData != lastBlockData || pd.snapshotTwentyCount != lastSnapshotTwenty) {
      lastBlockData = pd.blockData;
      lastSnapshotTwenty = pd.snapshotTwentyCount;
      snapshotValid = false;
      if (pd.isInGaming && pd.snapshotTwentyCount >= 0 && !rebased) {
        snapshotTotal = RecordTotal(pd.ToJson());

        snapshotValid = true;
        Check(snapshotTotal == CellsTotal(),
              "a snapshot whose sum is not the board's: " + std::to_string(snapshotTotal) + " for " +
                  std::to_string(CellsTotal()));
      }
    }
  }

  void CheckBoard() {
    MergeGameLogic& g = *w.logic;
    for (int i = 0; i < 48; ++i) {
      Block* b = g.blockRef[i];
      if (!b || b->IsTakePlaceBlock()) continue;
      const std::string at = " (cell " + std::to_string(i) + ")";
      Check(b->blockIndex == i, "a block's index is not its cell" + at);
      if (b->blockStatus == BlockStatus::IDLE || b->blockStatus == BlockStatus::MERGING)
        Check(b->gameObject()->localPosition == MergeGameLogic::CalBlockPos(i),
              "a block at rest is off its cell's centre" + at);
      for (int p : b->connectBlockIndexes) {
        Block* o = p >= 0 && p < 48 ? g.blockRef[p] : nullptr;
        Check(o && o->HasConnect(i), "a link is not returned" + at);
        if (o) Check(o->blockNumber != b->blockNumber, "a link joins equal numbers" + at);
      }
      const board::IndexList group = g.FindAllConnectIndexes(i);
      Check(group.size() <= 4, "a group of more than four" + at);
      std::set<int> numbers;
      for (int m : group)
        if (g.blockRef[m])
          Check(numbers.insert(g.blockRef[m]->blockNumber).second, "equal numbers in a group" + at);
    }
  }

  void Frames(int n) {
    for (int i = 0; i < n && !failure && w.logic; ++i) Frame();
  }
  void Wait(float seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "wait %g", seconds);
    script.push_back(buf);
    Frames(std::max(1, static_cast<int>(std::ceil(seconds / World::kDt - 1e-6))));
  }
  void Pointer(engine::PointerEvent::Type t, float x, float y) {
    w.eng->PushPointer({t, x, y});
    Frame();
  }
  void Drag(int from, int to) {
    const engine::Vec3 a = MergeGameLogic::CalBlockPos(from), b = MergeGameLogic::CalBlockPos(to);
    char buf[96];
    std::snprintf(buf, sizeof buf, "drag %g %g %g %g 4", a.x, a.y, b.x, b.y);
    script.push_back(buf);
    Pointer(engine::PointerEvent::Type::Down, a.x, a.y);
    for (int i = 1; i <= 4; ++i)
      Pointer(engine::PointerEvent::Type::Move, a.x + (b.x - a.x) * i / 4.0f, a.y + (b.y - a.y) * i / 4.0f);
    Pointer(engine::PointerEvent::Type::Up, b.x, b.y);
  }
  // The driver's board aids; each runs a frame.
  bool Put(int cell, int number) {
    // The aid lays a block at rest: not in the middle of a rise, which would wait for it forever.
    for (Block* b : w.logic->newLevelBlockRef)
      if (b) return false;
    std::string err;
    if (!w.logic->BoardPut(cell, number, &err)) return false;
    script.push_back("board put " + std::to_string(cell) + " " + std::to_string(number));
    created += Value(number);
    Frame();
    return true;
  }
  void Clear() {
    w.logic->BoardClear(nullptr);
    script.push_back("board clear");
    Rebase();
    Frame();
  }
  void Tap(const std::string& path) {
    script.push_back("tap " + path);
    const engine::Rect r = w.Obj(path)->WorldRect();
    Pointer(engine::PointerEvent::Type::Down, r.cx, r.cy);
    Pointer(engine::PointerEvent::Type::Up, r.cx, r.cy);
  }
  // The popup drawn on top of the others, or null.
  engine::GameObject* TopPopup() const {
    engine::GameObject* top = nullptr;
    for (const auto& r : MergeGameLogic::kSceneRefs) {
      engine::GameObject* g = r.role == frame::SceneRefRole::Popup ? (w.logic->*r.member).get() : nullptr;
      if (g && g->activeInHierarchy() && std::string(g->name) != "pnl_GameGuide" &&
          (!top || g->SiblingIndex() > top->SiblingIndex()))
        top = g;
    }
    return top;
  }
  // Escape or Back, now and then a second press in the next frame: a press acts on the top popup as
  // its close button would, on the running board as the pause button would, and nowhere else.
  void Key(const Step& s) {
    const char* first = s.a % 2 ? "escape" : "back";
    const int presses = s.b % 4 == 0 ? 2 : 1;
    engine::GameObject* top = TopPopup();
    const std::string topName = top ? top->name : "";
    const bool running = !w.logic->isGamePaused;
    const int pauses = w.rec.Count("ClickPauseButton");
    script.push_back(std::string("key ") + first);
    w.eng->PushKey(first);
    Frame();
    if (failure || !w.logic) return;
    if (!top && running) {
      Check(w.Active("pnl_GamePause"), "a key on the running round did not pause it");
      Check(w.rec.Count("ClickPauseButton") == pauses + 1, "a key paused the round more than once");
    } else if (topName == "pnl_GamePause" || topName == "pnl_RateUs") {
      Check(!w.Active(topName), "a key left " + topName + " open");
      Check(w.rec.Count("ClickPauseButton") == pauses, "a key closed the pause panel and paused again");
    } else if (top && topName != "dailyChallengeFailPanel") {
      Check(w.Active(topName), "a key closed " + topName + ", whose ways out are choices");
    }
    if (!top && !running) Check(w.rec.Count("ClickPauseButton") == pauses, "a key paused a held board");
    // A second press in the next frame meets whatever the first left on top.
    if (presses == 2 && !failure && w.logic) {
      const char* second = s.b % 8 == 0 ? "escape" : "back";
      script.push_back(std::string("key ") + second);
      w.eng->PushKey(second);
      Frame();
    }
  }

  // After a step: a touch (a tap or a drag that began on a popup) may have asked for the start
  // screen or the calendar.
  void FollowScreens() {
    if (failure || !w.logic) return;
    if (leaving)
      GoHome();
    else if (calendarOpen)
      FromTheCalendar();
  }
  // The fade to the start screen, where nothing of the round may fire; then PLAY.
  void GoHome() {
    leaving = true;
    const int finished = w.rec.Count("FinishOneRound");
    // One that opened within the tap itself, before home took effect, may stay for the fade.
    const bool celebrating = w.Active("pnl_GameReach15") || w.Active("pnl_GameReach20");
    Frames(static_cast<int>(2.0f / World::kDt));
    Check(w.rec.Count("FinishOneRound") == finished, "the round ended after home was pressed");
    if (!celebrating)
      Check(!w.Active("pnl_GameReach15") && !w.Active("pnl_GameReach20"), "a celebration opened after home");
    if (failure) return;
    script.push_back("wait 4.5");
    script.push_back("tap btn_StartGame");
    script.push_back("wait 4.5");
    w.eng->Destroy(w.Scene());
    w.eng->Tick(World::kDt);
    w.pm->SetNormalGameStatus();
    w.OpenScreen();
    NewRound();
  }

  // The calendar opened over the decided round: today's first challenge starts from it.
  void FromTheCalendar() {
    Frames(30);
    if (failure) return;
    script.push_back("wait 1");
    script.push_back("tap ButtonStart");
    script.push_back("wait 1");
    script.push_back("tap SelectItem0/btn_StartChallenge");
    challenges::GameTarget target;
    target.targetNumber = 20;
    target.targetCount = 1;
    target.dateKey = "20210315";
    w.logic->GameResumed();
    w.pm->SetGameTarget(target);
    w.logic->StartGame();
    NewRound();
    Frame();
  }

  void Run(const Step& s) {
    if (!w.logic) return;
    switch (s.kind) {
      case Step::WAIT: {
        static const float kWaits[] = {0.1f, 0.3f, 0.5f, 0.8f, 1.3f, 2.0f, 3.6f, 6.0f, 13.5f};
        Wait(kWaits[s.a % 9]);
        break;
      }
      case Step::DRAG: {
        std::vector<int> cells;
        for (int i = 0; i < 48; ++i)
          if (w.logic->blockRef[i] && !w.logic->blockRef[i]->IsTakePlaceBlock()) cells.push_back(i);
        if (cells.empty()) break;
        const int from = cells[static_cast<size_t>(s.a) % cells.size()];
        static const int kDirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        const int col = from % 6 + kDirs[s.b % 4][0], row = from / 6 + kDirs[s.b % 4][1];
        if (col < 0 || col > 5 || row < 0 || row > 7) break;
        Drag(from, col + row * 6);
        break;
      }
      case Step::PAIR: {
        // Two of 14 or 19 side by side in the bottom row, merged; two 5s keep the board from
        // rising early for having all numbers different.
        const int n = s.a % 2 ? 19 : 14;
        const int c = s.b % 5;
        Clear();
        Put(c, n);
        Put(c + 1, n);
        Put(c == 0 ? 3 : 0, 5);
        Put(c >= 3 ? 1 : 5, 5);
        if (s.a % 3 == 0) Put(c + 6, 3);  // falls into the gap
        if (w.logic && w.logic->blockRef[c + 1]) Drag(c + 1, c);
        break;
      }
      case Step::TOP_ROW:
        // A block in the top row: the next rise due finds it there.
        for (int k = 0; k < 6; ++k) {
          const int cell = 42 + (s.a + k) % 6;
          if (!w.logic->blockRef[cell]) {
            Put(cell, 1 + s.b % 12);
            break;
          }
        }
        break;
      case Step::TAP: {
        std::vector<std::string> can;
        for (const char* b : kButtons)
          if (w.Tappable(b)) can.push_back(b);
        if (can.empty()) break;
        Tap(can[static_cast<size_t>(s.a) % can.size()]);
        break;
      }
      case Step::KEY:
        Key(s);
        break;
      case Step::APP_PAUSE: {
        // The save point of going to the background, then back.
        script.push_back("app pause");
        w.pm->SaveData();
        const bool savedDecided = decided, savedSnapshotValid = snapshotValid;
        const uint64_t savedSnapshot = snapshotTotal;
        Frame();
        nlohmann::json stored;
        if (w.store->LoadJson(player::PlayerManager::SaveKey(), stored) == engine::SaveStore::Read::Ok) {
          if (savedDecided) Check(stored["isInGaming"] == false, "a decided round is stored as in progress");
          if (stored["isInGaming"] == true && savedSnapshotValid)
            Check(RecordTotal(stored) == savedSnapshot,
                  "the stored round counts a 20 twice or not at all: stored " +
                      std::to_string(RecordTotal(stored)) + " (" + stored["curTwentyCount"].dump() +
                      " 20s), snapshot " + std::to_string(savedSnapshot) + ", live " +
                      std::to_string(w.pd().curTwentyCount) + " + " +
                      std::to_string(w.logic->TwentiesInFlight()) + " flying");
        }
        script.push_back("app resume");
        Frame();
        break;
      }
      case Step::ADS:
        w.rec.mode = kAdModes[s.a % 4];
        script.push_back(std::string("ads ") + w.rec.mode);
        Frame();
        break;
      case Step::CHALLENGE: {
        // A challenge round, started by the pause panel's retry once the record names it.
        if (!w.Tappable("btn_ShowGamePausedPanel")) break;
        const std::string target = ChallengeTarget(s.a).dump();
        std::string err;
        if (!w.pm->SetField("isInChallenge", "true", &err) ||
            !w.pm->SetField("curGameTarget", target, &err)) {
          Fail("player set: " + err);
          break;
        }
        script.push_back("player set isInChallenge true");
        script.push_back("player set curGameTarget " + target);
        Tap("btn_ShowGamePausedPanel");
        if (w.Tappable("pnl_GamePause/btn_ClickRetry")) Tap("pnl_GamePause/btn_ClickRetry");
        break;
      }
      case Step::CONTINUES: {
        const int left = s.a % 4;
        w.pd().curLeftRewardAdTimes = left;
        script.push_back("player set curLeftRewardAdTimes " + std::to_string(left));
        break;
      }
      case Step::KILL: {
        nlohmann::json stored;
        const bool any =
            w.store->LoadJson(player::PlayerManager::SaveKey(), stored) == engine::SaveStore::Read::Ok;
        const bool wasDecided = decided;
        script.push_back(
            "# the process is killed here: run the rest as a second script on the same --data-dir");
        w.Stop();
        w.Start(false);
        const bool resumed = w.Active("pnl_GameWaiting");
        script.push_back("wait 8");
        if (!resumed) {
          script.push_back("tap btn_StartGame");
          script.push_back("wait 4.5");
        }
        if (wasDecided) Check(!resumed, "a decided round resumed after a kill");
        if (any && resumed && stored.contains("blockData"))
          Check(CellsTotal() == RecordTotal(stored), "the resumed board and count are not the stored ones");
        NewRound();
        break;
      }
    }
  }
};

std::string ScriptText(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

// Fewer steps that still fail the same way: chunks, halving in size, then single steps.
std::vector<Step> Shrink(uint32_t seed, std::vector<Step> steps, const std::string& what) {
  auto fails = [&](const std::vector<Step>& s) {
    Model m(seed);
    return m.Play(s).what == what;
  };
  for (size_t chunk = steps.size() / 2; chunk >= 1; chunk /= 2) {
    for (size_t at = 0; at + chunk <= steps.size();) {
      std::vector<Step> t(steps.begin(), steps.begin() + static_cast<long>(at));
      t.insert(t.end(), steps.begin() + static_cast<long>(at + chunk), steps.end());
      if (fails(t))
        steps = t;
      else
        at += chunk;
    }
    if (chunk == 1) break;
  }
  return steps;
}

TEST(RoundModel, RandomOrdersOfEventsKeepTheRoundFlowSound) {
  int steps = 0, kills = 0, rounds = 0;
  for (int run = 0; run < ModelRuns(); ++run) {
    const uint32_t seed = FirstSeed() + static_cast<uint32_t>(run);
    std::mt19937 rng(seed);
    const std::vector<Step> seq = Generate(rng, 60);
    Model m(seed);
    const Failure f = m.Play(seq);
    steps += static_cast<int>(seq.size());
    for (const Step& s : seq) kills += s.kind == Step::KILL;
    rounds += m.w.starts;
    if (f) {
      const std::vector<Step> small = Shrink(seed, seq, f.what);
      Model replay(seed);
      const Failure g = replay.Play(small);
      ADD_FAILURE() << "seed " << seed << ": " << f.what << " (step " << f.step << " of " << seq.size()
                    << "); shrunk to " << small.size() << " steps, as a driver script:\n"
                    << ScriptText(replay.script) << "# fails here: " << g.what;
      break;
    }
  }
  RecordProperty("steps", steps);
  RecordProperty("kills", kills);
}

}  // namespace
}  // namespace roundstest
