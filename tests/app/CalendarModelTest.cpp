// The calendar against a model, through the real binary: seeded random sequences of opening it,
// paging, picking days, starting, winning and failing challenges, going home and back and crossing
// midnight. After every step the calendar on screen must equal a calendar freshly created (in this
// process, from the same results) and put in the state the model says it is in. A failure is
// shrunk to the shortest sequence that still fails and printed as a driver script.
// QUORBIT_CALENDAR_SEQUENCES sets the number of sequences (default 6) and
// QUORBIT_CALENDAR_STEPS their length (default 30).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "challenges/ChallengesRegistry.h"
#include "challenges/DailyChallengeManager.h"
#include "challenges/DailyChallengePanel.h"
#include "challenges/GameTargetManager.h"
#include "challenges/ScreenSupport.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"
#include "engine/SaveStore.h"
#include "frame/FrameRegistry.h"
#include "frame/GameContext.h"
#include "frame/TimeTool.h"
#include "player/PlayerManager.h"
#include "tests/app/RunBinary.h"
#include "tests/challenges/CalendarPicture.h"
#include "tests/common/Dates.h"
#include "tests/common/Env.h"

namespace {

using nlohmann::json;
using Date = NexmoorFramework::TimeTool::Date;
using challenges::DailyChallengePanel;
using NexmoorFramework::TimeTool;

Date NextDay(const Date& d) {
  int days = TimeTool::GetDays(d.Year, d.Month);
  if (d.Day < days) return Date(d.Year, d.Month, d.Day + 1);
  if (d.Month < 12) return Date(d.Year, d.Month + 1, 1);
  return Date(d.Year + 1, 1, 1);
}

std::string DateText(const Date& d) {
  return testkit::IsoDay(d.Year, d.Month, d.Day);
}

// ---------------------------------------------------------------- the model

enum class Act {
  OpenCalendar,    // start screen: the calendar button
  Prev,            // calendar: previous month
  Next,            // calendar: next month (OK on the message when it says so)
  Pick,            // calendar: a day of the month shown (param: day)
  Start,           // calendar: START
  CloseSelect,     // selection: close
  StartChallenge,  // selection: a challenge's START (param: slot)
  CloseCalendar,   // calendar: close (hides it, or goes home from the game)
  PlayClassic,     // start screen: PLAY
  Win,             // challenge round: make the target, continue to the calendar
  Fail,            // challenge round: lose it, give up, and from the fail panel to the calendar
  LoseClassic,     // classic round: lose it, give up, and from the score panel to the calendar
  PauseHome,       // any round: pause, home
  Midnight,        // the clock to one second before midnight, then two seconds on
};

const char* ActName(Act a) {
  switch (a) {
    case Act::OpenCalendar:
      return "open calendar";
    case Act::Prev:
      return "previous month";
    case Act::Next:
      return "next month";
    case Act::Pick:
      return "pick a day";
    case Act::Start:
      return "START";
    case Act::CloseSelect:
      return "close the selection";
    case Act::StartChallenge:
      return "start a challenge";
    case Act::CloseCalendar:
      return "close the calendar";
    case Act::PlayClassic:
      return "PLAY";
    case Act::Win:
      return "win";
    case Act::Fail:
      return "fail";
    case Act::LoseClassic:
      return "lose a classic round";
    case Act::PauseHome:
      return "pause, home";
    case Act::Midnight:
      return "cross midnight";
  }
  return "?";
}

struct Step {
  Act act;
  int param = 0;
};

struct Target {
  std::string dateKey;
  int index = 0, number = 0, count = 0;
};

// What the player should see, as the sound rules have it: each new scene state gives a calendar
// just made; one today per screen, taken when it is made or shown on another day; the win replay
// on the won day's month with that day selected.
struct Model {
  enum class Scene { Start, Game } scene = Scene::Start;
  Date clock;
  bool inChallenge = false, inRound = false;
  Target target;
  // the calendar
  bool open = false, selectOpen = false;
  Date today;
  int year = 0, month = 0;
  std::optional<Date> selected;
  Date selectDate;
  std::string medal;  // "" while the layout's picture stands
  // the results: day key -> won template positions
  std::map<std::string, std::set<int>> wins;

  void Fresh() {
    today = clock;
    year = clock.Year;
    month = clock.Month;
    selected.reset();
    selectOpen = false;
    medal.clear();
  }
  void EnterState(Scene s) {
    scene = s;
    open = false;
    Fresh();
  }
  void Show() {
    open = true;
    if (!(clock == today)) Fresh();
  }
  Date Chosen() const { return selected ? *selected : today; }
  bool StartEnabled() const { return !selected || !(*selected > today); }
  int Crowned(int y, int m) const {
    int n = 0;
    for (int d = 1; d <= TimeTool::GetDays(y, m); ++d)
      n += wins.count(challenges::DailyChallengeManager::GetDataKey(Date(y, m, d))) ? 1 : 0;
    return n;
  }

  // Whether the step can be made now.
  bool Can(const Step& s) const {
    const bool calendar = open && !selectOpen;
    switch (s.act) {
      case Act::OpenCalendar:
      case Act::PlayClassic:
        return scene == Scene::Start && !open;
      case Act::Prev:
      case Act::Next:
      case Act::Pick:
      case Act::Start:
      case Act::CloseCalendar:
        return calendar;
      case Act::CloseSelect:
        return selectOpen;
      case Act::StartChallenge:
        return selectOpen;
      case Act::Win:
      case Act::Fail:
        return scene == Scene::Game && inRound && inChallenge && !open;
      case Act::LoseClassic:
        return scene == Scene::Game && inRound && !inChallenge && !open;
      case Act::PauseHome:
        return scene == Scene::Game && inRound && !open;
      case Act::Midnight:
        return true;
    }
    return false;
  }

  // The script lines of the step, and the model moved on.
  std::string Apply(const Step& s) {
    std::string out;
    auto line = [&](const std::string& l) { out += l + "\n"; };
    switch (s.act) {
      case Act::OpenCalendar:
        line("tap btn_OpenDailyChallenge");
        line("frames 2");
        Show();
        break;
      case Act::Prev:
        line("tap btn_PreMonthHandler");
        DailyChallengePanel::StepBack(year, month);
        break;
      case Act::Next:
        line("tap btn_NextMonthHandler");
        if (DailyChallengePanel::StepForward(year, month, today.Year, today.Month)) {
          line("frames 1");
          line("tap btn_ConfirmCallback");
        }
        break;
      case Act::Pick: {
        int days = TimeTool::GetDays(year, month);
        int day = 1 + s.param % days;
        int cell = TimeTool::GetWeekDay(year, month, 1) + day - 1;
        line("tap DateItems/" + std::to_string(cell + 1));
        selected = Date(year, month, day);
        break;
      }
      case Act::Start:
        line("tap ButtonStart");
        line("frames 2");
        if (StartEnabled()) {
          selectOpen = true;
          selectDate = Chosen();
        }
        break;
      case Act::CloseSelect:
        line("tap SelectPanel/btn_ClosePanel");
        selectOpen = false;
        break;
      case Act::StartChallenge: {
        int slot = s.param % 3;
        line("tap SelectItem" + std::to_string(slot) + "/btn_StartChallenge");
        line("wait 5");
        target = TargetOf(selectDate, slot);
        selectOpen = false;
        inChallenge = true;
        inRound = true;
        if (scene == Scene::Start)
          EnterState(Scene::Game);
        else
          open = false;
        break;
      }
      case Act::CloseCalendar:
        line("tap btn_ClosePanel");
        if (scene == Scene::Game) {
          line("wait 5");
          inRound = inChallenge = false;
          EnterState(Scene::Start);
        } else {
          line("frames 2");
          open = false;
        }
        break;
      case Act::PlayClassic:
        line("tap btn_StartGame");
        line("wait 5");
        inRound = true;
        inChallenge = false;
        EnterState(Scene::Game);
        break;
      case Act::Win: {
        const std::string below = std::to_string(target.number - 1);
        for (int i = 0; i < target.count; ++i) {
          line("board clear");
          line("board put 0 " + below);
          line("board put 1 " + below);
          line("drag -450 -740 -270 -740");
          line("wait 2");
        }
        line("wait 2");
        line("tap btn_Continue");
        line("wait 6");
        wins[target.dateKey].insert(target.index);
        inRound = false;
        Show();
        TimeTool::OptionalDate won = TimeTool::ParseString(target.dateKey);
        year = won->Year;
        month = won->Month;
        selected = *won;
        int n = Crowned(year, month), days = TimeTool::GetDays(year, month);
        if (n == DailyChallengePanel::OneThirdThreshold(days) ||
            n == DailyChallengePanel::TwoThirdsThreshold(days) || n == days)
          medal = n >= days                                            ? "DailyChallenge/dc_metal3"
                  : n >= DailyChallengePanel::TwoThirdsThreshold(days) ? "DailyChallenge/dc_metal2"
                                                                       : "DailyChallenge/dc_metal1";
        break;
      }
      case Act::Fail:
      case Act::LoseClassic:
        line("board clear");
        line("board put 42 5");
        line("wait 30");  // the slowest pace rises every 20.8 s
        line("tap btn_ClickGameOver");
        line("wait 5");
        line(s.act == Act::Fail ? "tap btn_ClickCloseBtn" : "tap btn_ClickDailyChallenge");
        line("frames 2");
        inRound = false;
        Show();
        break;
      case Act::PauseHome:
        line("tap btn_ShowGamePausedPanel");
        line("frames 2");
        line("tap btn_ClickBackToStartScene");
        line("wait 5");
        inRound = inChallenge = false;
        EnterState(Scene::Start);
        break;
      case Act::Midnight:
        line("clock " + DateText(clock) + "T23:59:59");
        line("wait 2");
        clock = NextDay(clock);
        break;
    }
    return out;
  }

  static Target TargetOf(const Date& date, int slot) {
    std::vector<challenges::GameTarget*> day =
        challenges::GameTargetManager::Instance()->GenerateDayTargets(date);
    Target t;
    t.dateKey = challenges::DailyChallengeManager::GetDataKey(date);
    if (slot < static_cast<int>(day.size()) && day[slot]) {
      t.index = day[slot]->index;
      t.number = day[slot]->targetNumber;
      t.count = day[slot]->targetCount;
    }
    return t;
  }
};

// ---------------------------------------------------------------- a calendar made in this process

class FreshCalendar {
 public:
  FreshCalendar() {
    frame::RegisterFrameComponents();
    challenges::RegisterChallengeComponents();
  }
  ~FreshCalendar() {
    frame::GameContext::SetPlayers(nullptr);
    challenges::DailyChallengeManager::Instance()->ResetForNewRun();
    eng.reset();
  }

  // The picture of a calendar made on the model's today, from the results the game stored, then
  // put where the model says it is.
  std::vector<std::string> Picture(const Model& m, const json& results) {
    eng = std::make_unique<engine::Engine>();
    eng->resources.SetRoot(QUORBIT_ASSET_DIR);
    std::string err;
    store = engine::SaveStore::Open(":memory:", &err);
    eng->SetSaveStore(store.get());
    pm.SetStore(store.get());
    frame::GameContext::SetPlayers(&pm);
    if (!results.is_null()) store->SaveJson(challenges::DailyChallengeManager::SAVE_KEY, results);
    challenges::DailyChallengeManager::Instance()->ResetForNewRun();
    challenges::DailyChallengeManager::Instance()->Load();
    engine::LocalDateTime t;
    engine::Clock::Parse(DateText(m.today) + "T10:00:00", t);
    eng->clock.SetFixed(t);
    auto prefab = eng->resources.LoadPrefab("Prefab/UIPanel/DailyChallenge");
    if (!prefab) return {"<no calendar prefab>"};
    DailyChallengePanel* p = eng->Instantiate(*prefab)->GetComponent<DailyChallengePanel>();
    eng->Tick(1.0f / 60.0f);
    if (m.selected) {
      p->ShowMonthCalendar(m.selected->Year, m.selected->Month, true);
      p->SelectDate(TimeTool::GetWeekDay(m.selected->Year, m.selected->Month, 1) + m.selected->Day - 1);
    }
    p->ShowMonthCalendar(m.year, m.month, true);
    if (!m.medal.empty())
      if (engine::Image* img = frame::ui::ImageOf(p->ImageMonthMedal)) {
        frame::ui::SetSprite(img, m.medal);
        img->color = engine::Color{1, 1, 1, 1};
      }
    if (m.selectOpen) p->ShowSelectPanel();
    eng->Tick(1.0f / 60.0f);
    std::vector<std::string> lines = calendarpicture::FromTree(calendarpicture::TreeOf(*p->gameObject()));
    frame::GameContext::SetPlayers(nullptr);
    eng.reset();
    store.reset();
    return lines;
  }

 private:
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::SaveStore> store;
  player::PlayerManager pm;
};

// ---------------------------------------------------------------- running and checking

const char* kStart = "2021-03-15";

std::string Header() {
  return "# a calendar sequence, run with --seed 1 --now " + std::string(kStart) +
         "T10:00:00\nplayer set isNewUser false\nplayer set dailyChallengeShowTimes 3\n# no rate prompt over "
         "the score panels\nplayer set rateShowTimes 2\nwait 8\n";
}

Model Begin() {
  Model m;
  TimeTool::OptionalDate d = TimeTool::ParseString("20210315");
  m.clock = *d;
  m.EnterState(Model::Scene::Start);
  return m;
}

// The steps that can be made, in order, from the start (others are dropped), with the script.
std::vector<Step> Feasible(const std::vector<Step>& steps, std::string* script, std::vector<Model>* after) {
  Model m = Begin();
  std::vector<Step> kept;
  std::string s = Header();
  for (const Step& st : steps) {
    if (!m.Can(st)) continue;
    s += "# " + std::string(ActName(st.act)) + "\n" + m.Apply(st);
    s += "echo @" + std::to_string(kept.size()) + "\ndump scene\ndump tree\ndump challenges\n";
    kept.push_back(st);
    if (after) after->push_back(m);
  }
  if (script) *script = s;
  return kept;
}

std::vector<std::string> Expected(const Model& m) {
  std::vector<std::string> p =
      m.scene == Model::Scene::Start ? std::vector<std::string>{"StartPanel"} : std::vector<std::string>{};
  if (m.open) p.push_back("DailyChallenge");
  return p;
}

// What the sequences went through, for the closing line of the test.
struct Seen {
  std::map<std::string, int> steps;
  int compared = 0;
};
Seen& Tally() {
  static Seen seen;
  return seen;
}

// The first step whose screen is wrong, with what is wrong; -1 when all are right.
int FirstFailure(const std::vector<Step>& steps, const std::string& dir, std::string* why,
                 std::string* script) {
  std::vector<Model> models;
  std::vector<Step> kept = Feasible(steps, script, &models);
  std::filesystem::remove_all(dir);
  BinaryRun r = RunScript(*script, dir, std::string("--seed 1 --now ") + kStart + "T10:00:00");
  if (r.status != 0) {
    *why = "the run stopped: " + (r.lines.empty() ? std::string("(no output)") : r.lines.back());
    int at = 0;
    for (const std::string& l : r.lines)
      if (!l.empty() && l[0] == '@') at = std::atoi(l.c_str() + 1) + 1;
    return at;
  }
  // Dumps by step.
  std::vector<std::vector<json>> at(kept.size());
  int cur = -1;
  for (const std::string& l : r.lines) {
    if (!l.empty() && l[0] == '@') {
      cur = std::atoi(l.c_str() + 1);
      continue;
    }
    json j = json::parse(l, nullptr, false);
    if (cur >= 0 && cur < static_cast<int>(at.size()) && !j.is_discarded()) at[cur].push_back(j);
  }
  FreshCalendar fresh;
  for (size_t i = 0; i < kept.size(); ++i) {
    const Model& m = models[i];
    if (at[i].size() != 3) {
      *why = "the dumps of the step are missing";
      return static_cast<int>(i);
    }
    const json& scene = at[i][0];
    const json& tree = at[i][1];
    const json& results = at[i][2];
    const std::string state = m.scene == Model::Scene::Start ? "StartSceneState" : "MergeGameSceneState";
    if (scene.value("state", "") != state || scene.value("changing", true)) {
      *why = "scene " + scene.dump() + ", expected " + state;
      return static_cast<int>(i);
    }
    std::vector<std::string> panels = scene.value("panels", std::vector<std::string>{});
    if (panels != Expected(m)) {
      *why = "panels " + json(panels).dump() + ", expected " + json(Expected(m)).dump();
      return static_cast<int>(i);
    }
    // Every win is kept, with the day's won positions.
    std::map<std::string, std::set<int>> stored;
    if (results.is_object())
      for (auto& [key, day] : results.items())
        for (const json& st : day.value("ChallengeSts", json::array()))
          if (st.value("IsCompleted", false)) stored[key].insert(st.value("Index", -1));
    if (stored != m.wins) {
      *why = "stored results " + results.dump() + " differ from the wins made";
      return static_cast<int>(i);
    }
    ++Tally().steps[ActName(kept[i].act)];
    if (!m.open) continue;
    ++Tally().compared;
    std::vector<std::string> got = calendarpicture::FromTree(tree);
    std::vector<std::string> want = fresh.Picture(m, results);
    if (got != want) {
      *why = "the calendar differs from one just made in its state (today " + DateText(m.today) + ", month " +
             std::to_string(m.year) + "-" + std::to_string(m.month) +
             (m.selected ? ", " + DateText(*m.selected) + " selected" : std::string(", nothing selected")) +
             "):\n" + calendarpicture::Difference(got, want);
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::vector<Step> RandomSteps(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  struct Weighted {
    Act act;
    int weight;
  } table[] = {
      {Act::OpenCalendar, 6}, {Act::Prev, 5},        {Act::Next, 4},           {Act::Pick, 8},
      {Act::Start, 5},        {Act::CloseSelect, 2}, {Act::StartChallenge, 5}, {Act::CloseCalendar, 2},
      {Act::PlayClassic, 2},  {Act::Win, 5},         {Act::Fail, 2},           {Act::LoseClassic, 2},
      {Act::PauseHome, 2},    {Act::Midnight, 1}};
  std::vector<int> weights;
  for (auto& w : table) weights.push_back(w.weight);
  std::discrete_distribution<int> pick(weights.begin(), weights.end());
  // Draw until `count` steps can be made, so that every sequence is of the asked length.
  Model m = Begin();
  std::vector<Step> steps;
  for (int tries = 0; static_cast<int>(steps.size()) < count && tries < count * 50; ++tries) {
    Step s{table[pick(rng)].act, std::uniform_int_distribution<int>(0, 1000)(rng)};
    if (!m.Can(s)) continue;
    m.Apply(s);
    steps.push_back(s);
  }
  return steps;
}

// Drops steps one by one as long as the sequence still fails.
std::vector<Step> Shrink(std::vector<Step> steps, const std::string& dir) {
  std::string why, script;
  int fail = FirstFailure(steps, dir, &why, &script);
  steps = Feasible(std::vector<Step>(steps.begin(), steps.begin() + std::min<size_t>(steps.size(), fail + 1)),
                   nullptr, nullptr);
  for (bool smaller = true; smaller;) {
    smaller = false;
    for (size_t i = 0; i < steps.size(); ++i) {
      std::vector<Step> fewer = steps;
      fewer.erase(fewer.begin() + static_cast<long>(i));
      fewer = Feasible(fewer, nullptr, nullptr);
      int f = FirstFailure(fewer, dir, &why, &script);
      if (f >= 0) {
        steps =
            Feasible(std::vector<Step>(fewer.begin(), fewer.begin() + std::min<size_t>(fewer.size(), f + 1)),
                     nullptr, nullptr);
        smaller = true;
        break;
      }
    }
  }
  return steps;
}

constexpr char kTag[] = "calendar-model";
using CalendarModel = ScenarioFolderTest<kTag>;

TEST_F(CalendarModel, EveryStepShowsWhatAFreshCalendarWouldShow) {
  challenges::GameTargetManager::Instance()->Init();
  engine::Log::SetStderr(false);
  const int sequences = testkit::EnvCount("QUORBIT_CALENDAR_SEQUENCES", 6);
  const int length = testkit::EnvCount("QUORBIT_CALENDAR_STEPS", 30);
  for (int seq = 0; seq < sequences; ++seq) {
    const uint32_t seed = 1000u + static_cast<uint32_t>(seq);
    std::vector<Step> steps = RandomSteps(seed, length);
    std::string why, script;
    const std::string runDir = dir + "/run";
    int fail = FirstFailure(steps, runDir, &why, &script);
    if (fail < 0) continue;
    std::vector<Step> shortest = Shrink(steps, runDir);
    std::string shortScript;
    int at = FirstFailure(shortest, runDir, &why, &shortScript);
    const std::string file = dir + "/shortest.txt";
    std::filesystem::create_directories(dir);
    if (FILE* f = std::fopen(file.c_str(), "w")) {
      std::fputs(shortScript.c_str(), f);
      std::fclose(f);
    }
    ADD_FAILURE() << "seed " << seed << ": step " << at << " of the shortest failing sequence ("
                  << shortest.size() << " steps, from " << steps.size() << "): " << why
                  << "\nreplay: quorbit --headless --script " << file << " --data-dir DIR --seed 1 --now "
                  << kStart << "T10:00:00\n"
                  << shortScript;
    break;
  }
  std::string seen;
  for (auto& [what, n] : Tally().steps) seen += " " + what + " " + std::to_string(n) + ",";
  std::printf("calendar model: %d sequences of %d steps;%s calendars compared %d\n", sequences, length,
              seen.c_str(), Tally().compared);
  engine::Log::SetStderr(true);
}

}  // namespace
