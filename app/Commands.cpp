#include "app/Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Driver.h"
#include "app/Script.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace quorbit {

namespace {

using Type = engine::PointerEvent::Type;

// "a, b, c or d"
std::string JoinOr(const std::vector<std::string>& words) {
  std::string s;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) s += i + 1 == words.size() ? " or " : ", ";
    s += words[i];
  }
  return s;
}

std::string Join(const std::vector<std::string>& words, const char* sep) {
  std::string s;
  for (size_t i = 0; i < words.size(); ++i) s += (i > 0 ? sep : "") + words[i];
  return s;
}

// Bounds as a person writes them: 10000000 rather than 1e+07.
std::string Number(double v) {
  char buf[32];
  // The size limit keeps the cast to long long in range. Whole values print in full, so 1e6 gives
  // "1000000", and others go through %g, so 0.5 gives "0.5".
  if (v == std::floor(v) && std::fabs(v) < 1e15)
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
  else
    std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

std::string ArgsOf(const ScriptLine& l) {
  return Join(l.args, " ");
}

// ---- word lists: what a command takes, shown by --help and named by its error

std::vector<std::string> KeyNames() {
  return {"escape", "back", "space"};
}
std::vector<std::string> AppChoices() {
  return {"pause", "resume", "quit", "focus 0", "focus 1"};
}
std::vector<std::string> BoardForms() {
  return {"clear", "put CELL NUMBER", "link A B"};
}
std::vector<std::string> AdsModes() {
  return {"ready", "no-fill", "fail-show", "close-early"};
}
std::vector<std::string> SaveForms() {
  return {"clear", "put KEY VALUE..."};
}
// The events that may share a frame: every event command's forms but the quit, which ends the run.
std::vector<std::string> EventForms() {
  std::vector<std::string> forms = {"down X Y", "move X Y", "up X Y"};
  for (const std::string& k : KeyNames()) forms.push_back("key " + k);
  for (const std::string& a : AppChoices())
    if (a != "quit") forms.push_back("app " + a);
  return forms;
}
std::vector<std::string> DumpNames() {
  std::vector<std::string> names;
  for (const DumpTarget& t : DumpTargets()) names.push_back(t.name);
  return names;
}

// ---- checks beyond shape and range

// The arguments, joined by a space, are one of the row's choices.
bool CheckOneOf(const Command& c, const ScriptLine& l, float&, std::string& err) {
  // `choices` is called without a null test, so a row that uses this check must set it.
  const std::vector<std::string> choices = c.choices();
  if (std::find(choices.begin(), choices.end(), ArgsOf(l)) != choices.end()) return true;
  err = std::string(c.name) + " takes " + JoinOr(choices);
  return false;
}

bool CheckWait(const Command&, const ScriptLine& l, float& dt, std::string& err) {
  double d = 0;
  ParseFloat(l.args[0], d);
  // A negative count from WaitFrames means the wait is refused. `dt` is the frame time in force at
  // this line of the script, so the same wait can pass or fail depending on an earlier `dt`
  // command.
  if (WaitFrames(d, dt) >= 0) return true;
  char buf[160];
  std::snprintf(buf, sizeof buf, "wait %g at a frame time of %g s is more than %lld frames", d,
                static_cast<double>(dt), kMaxFramesPerCommand);
  err = buf;
  return false;
}

bool CheckDt(const Command&, const ScriptLine& l, float& dt, std::string&) {
  double d = 0;
  ParseFloat(l.args[0], d);
  // Changes the frame time used for checking, so that later waits are measured with it. The
  // driver's own value changes when RunDt carries the line out.
  dt = static_cast<float>(d);
  return true;
}

bool CheckKey(const Command&, const ScriptLine& l, float&, std::string& err) {
  const std::vector<std::string> keys = KeyNames();
  if (std::find(keys.begin(), keys.end(), l.args[0]) != keys.end()) return true;
  err = "unknown key \"" + l.args[0] + "\" (" + Join(keys, ", ") + ")";
  return false;
}

bool CheckClock(const Command& c, const ScriptLine& l, float&, std::string& err) {
  // The parsed time is dropped; RunClock parses the text again when the line runs. The row's
  // argument text doubles as the expected format in the message.
  engine::LocalDateTime t;
  if (engine::Clock::Parse(l.args[0], t)) return true;
  err = "bad time \"" + l.args[0] + "\" (" + c.args + ")";
  return false;
}

bool CheckPlayer(const Command& c, const ScriptLine& l, float&, std::string& err) {
  // Just the word "set" is checked here. The field and the value go to the playerSet hook, which
  // can still refuse them when the line runs.
  if (l.args[0] == "set") return true;
  err = std::string(c.name) + " takes: " + c.args;
  return false;
}

bool ParseScreen(const std::string& v, int& w, int& h) {
  char x = 0, extra = 0;
  return std::sscanf(v.c_str(), "%d%c%d%c", &w, &x, &h, &extra) == 3 && x == 'x' && w >= 64 && h >= 64 &&
         w <= 8192 && h <= 8192;
}

bool CheckSeed(const Command&, const ScriptLine& l, float&, std::string& err) {
  long long v = 0;
  ParseInt(l.args[0], v);
  if (v >= 0) return true;
  err = "seed needs a non-negative integer, got \"" + l.args[0] + "\"";
  return false;
}

bool CheckScreen(const Command&, const ScriptLine& l, float&, std::string& err) {
  int w = 0, h = 0;
  if (ParseScreen(l.args[0], w, h)) return true;
  err = "screen needs WxH between 64 and 8192, got \"" + l.args[0] + "\"";
  return false;
}

bool CheckSave(const Command&, const ScriptLine& l, float&, std::string& err) {
  if ((l.args[0] == "clear" && l.args.size() == 1) || (l.args[0] == "put" && l.args.size() >= 3)) return true;
  err = "save takes: " + Join(SaveForms(), " | ");
  return false;
}

// The event line without its `event` word.
ScriptLine InnerEvent(const ScriptLine& l) {
  ScriptLine inner;
  inner.line = l.line;
  inner.cmd = l.args[0];
  inner.args.assign(l.args.begin() + 1, l.args.end());
  return inner;
}

bool CheckEvent(const Command&, const ScriptLine& l, float& dt, std::string& err) {
  const ScriptLine inner = InnerEvent(l);
  const bool known = inner.cmd == "down" || inner.cmd == "move" || inner.cmd == "up" || inner.cmd == "key" ||
                     (inner.cmd == "app" && !(inner.args.size() == 1 && inner.args[0] == "quit"));
  if (known && CheckCommand(inner, dt, err)) return true;
  if (!known) err = "event takes: down|move|up X Y, key NAME or app pause|resume|focus 0|focus 1";
  return false;
}

// A form's first word names it; the words after it are integers.
bool CheckBoard(const Command&, const ScriptLine& l, float&, std::string& err) {
  bool known = false;
  for (const std::string& form : BoardForms()) {
    // The number of words comes from the spaces in the form: "put CELL NUMBER" has two, so `board
    // put 3 7` with its three arguments fits and `board put 3` does not.
    const size_t words = 1 + static_cast<size_t>(std::count(form.begin(), form.end(), ' '));
    // The form's first word must equal the argument exactly, so "pu" does not match "put". For
    // "clear" there is no space, find gives npos and the whole form is compared.
    known = known || (form.compare(0, form.find(' '), l.args[0]) == 0 && l.args.size() == words);
  }
  if (!known) {
    err = "board takes: " + Join(BoardForms(), " | ");
    return false;
  }
  // Starts at 1 to skip the form's name. The board row states no argument kinds, so its integers
  // are checked here.
  for (size_t i = 1; i < l.args.size(); ++i) {
    long long v = 0;
    if (!ParseInt(l.args[i], v)) {
      err = "bad integer \"" + l.args[i] + "\"";
      return false;
    }
  }
  return true;
}

// ---- actions

// The game's answer to a command, or why there is none.
bool Act(const GameHooks::Act& hook, const char* what, const std::vector<std::string>& args,
         std::string& err) {
  // A missing hook is found when the line runs, not when the script is checked, so the commands
  // before it have already taken effect.
  if (!hook) {
    err = std::string(what) + " is not available in this build yet";
    return false;
  }
  // A hook reports success with an empty string; other text is its reason for refusing and is
  // passed on as the error.
  err = hook(args);
  return err.empty();
}

// The parse result can be ignored because CheckKinds accepted the argument before the action runs.
// A new action that uses this needs 'n' or 'i' for that argument in its row.
double Num(const ScriptLine& l, size_t i) {
  double d = 0;
  ParseFloat(l.args[i], d);
  return d;
}

void Touch(Driver& d, Type type, float x, float y) {
  // Each pointer event is followed by a frame of its own, so a press and its release are not
  // queued for the same frame.
  d.engine().PushPointer({type, x, y});
  d.Frames(1);
}

bool RunFrames(Driver& d, const ScriptLine& l, std::string&, bool&) {
  long long n = 0;
  ParseInt(l.args[0], n);
  d.Frames(n);
  return true;
}

bool RunWait(Driver& d, const ScriptLine& l, std::string& err, bool&) {
  // The script was checked with the same rule; this guards a frame time set from outside.
  const long long n = WaitFrames(Num(l, 0), d.dt);
  if (n < 0) {
    err = "wait " + l.args[0] + " cannot run at this frame time";
    return false;
  }
  d.Frames(n);
  return true;
}

bool RunDt(Driver& d, const ScriptLine& l, std::string&, bool&) {
  // Takes effect for the frames that follow; the command itself runs none.
  d.dt = static_cast<float>(Num(l, 0));
  return true;
}

template <Type T>
bool RunTouch(Driver& d, const ScriptLine& l, std::string&, bool&) {
  // The event type is a template argument, so one body gives the `down`, `move` and `up` rows a
  // function each with the signature a row expects.
  Touch(d, T, static_cast<float>(Num(l, 0)), static_cast<float>(Num(l, 1)));
  return true;
}

bool RunDrag(Driver& d, const ScriptLine& l, std::string&, bool&) {
  const float x1 = static_cast<float>(Num(l, 0)), y1 = static_cast<float>(Num(l, 1));
  const float x2 = static_cast<float>(Num(l, 2)), y2 = static_cast<float>(Num(l, 3));
  // The row's help text states this default too, so change both together.
  long long steps = 10;
  if (l.args.size() == 5) ParseInt(l.args[4], steps);
  Touch(d, Type::Down, x1, y1);
  // Counting from 1 skips a move at the starting point and puts the last one at the end point.
  // From x 0 to 100 in 10 steps the moves are at 10, 20 and so on to 100, and with the press and
  // the release the drag lasts 12 frames. The row's range keeps a given step count at 1 or more.
  for (long long i = 1; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    Touch(d, Type::Move, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t);
  }
  Touch(d, Type::Up, x2, y2);
  return true;
}

bool RunTap(Driver& d, const ScriptLine& l, std::string& err, bool&) {
  float x, y;
  // The target is looked up once, before the press. The release goes to the same point even if the
  // object moves during the frame in between.
  if (!d.FindTapTarget(l.args[0], x, y, err)) return false;
  Touch(d, Type::Down, x, y);
  Touch(d, Type::Up, x, y);
  return true;
}

bool RunKey(Driver& d, const ScriptLine& l, std::string&, bool&) {
  d.engine().PushKey(l.args[0]);
  d.Frames(1);
  return true;
}

bool RunLifecycle(Driver& d, const ScriptLine& l, std::string&, bool& quit) {
  // CheckOneOf has limited the words to AppChoices, so "focus" is sure to have a second argument
  // of 0 or 1.
  const std::string& a = l.args[0];
  if (a == "pause")
    d.engine().SendPause(true);
  else if (a == "resume")
    d.engine().SendPause(false);
  else if (a == "focus")
    d.engine().SendFocus(l.args[1] == "1");
  else if (a == "quit")
    d.runner().Quit();
  // The frame lets the game act on the notification. For `quit` it has to come before the flag is
  // set, as the flag tells the caller that the run is over: RunApp then returns normally, and
  // RunHostedScript marks the session as ended.
  d.Frames(1);
  if (a == "quit") quit = true;
  return true;
}

// The event a line stands for, delivered without running a frame.
void Deliver(Driver& d, const ScriptLine& l) {
  const std::string& c = l.cmd;
  if (c == "down" || c == "move" || c == "up") {
    const Type t = c == "down" ? Type::Down : c == "move" ? Type::Move : Type::Up;
    d.engine().PushPointer({t, static_cast<float>(Num(l, 0)), static_cast<float>(Num(l, 1))});
  } else if (c == "key") {
    d.engine().PushKey(l.args[0]);
  } else if (c == "app" && l.args[0] == "pause") {
    d.engine().SendPause(true);
  } else if (c == "app" && l.args[0] == "resume") {
    d.engine().SendPause(false);
  } else if (c == "app" && l.args[0] == "focus") {
    d.engine().SendFocus(l.args[1] == "1");
  }
}

bool RunEvent(Driver& d, const ScriptLine& l, std::string&, bool&) {
  Deliver(d, InnerEvent(l));
  return true;
}

// Taken before the game started; a script run any other way cannot go back to its start.
bool RunStartLine(Driver& d, const ScriptLine& l, std::string& err, bool&) {
  if (d.startTaken) return true;
  err = l.cmd + " says how a run starts: it only acts at the top of a script given to --script";
  return false;
}

// At the top of a --script run the run already started at this size; later, the window was
// resized (the picture keeps its size).
bool RunScreen(Driver& d, const ScriptLine& l, std::string&, bool&) {
  int w = 0, h = 0;
  ParseScreen(l.args[0], w, h);
  d.engine().screenWidth = w;
  d.engine().screenHeight = h;
  return true;
}

bool RunClock(Driver& d, const ScriptLine& l, std::string&, bool&) {
  engine::LocalDateTime t;
  engine::Clock::Parse(l.args[0], t);
  // Runs no frame, so the game meets the new time in the next frame that a later command runs.
  d.engine().clock.SetFixed(t);
  return true;
}

bool RunPlayer(Driver& d, const ScriptLine& l, std::string& err, bool&) {
  // The leading "set" is dropped and the hook gets the field and the value. No frame follows,
  // which lets the command stand ahead of the first one.
  return Act(d.hooks().playerSet, "player set", {l.args[1], l.args[2]}, err);
}

bool RunBoard(Driver& d, const ScriptLine& l, std::string& err, bool&) {
  // If the hook refuses, no frame runs; otherwise one frame lets the game take up the new board.
  if (!Act(d.hooks().board, "board", l.args, err)) return false;
  d.Frames(1);
  return true;
}

bool RunAds(Driver& d, const ScriptLine& l, std::string& err, bool&) {
  if (!Act(d.hooks().ads, "ads", l.args, err)) return false;
  d.Frames(1);
  return true;
}

bool RunDump(Driver& d, const ScriptLine& l, std::string& err, bool&) {
  const std::string& w = l.args[0];
  for (const DumpTarget& t : DumpTargets()) {
    if (w != t.name) continue;
    // A target either has its own function, which reads the driver or the log, or names a hook of
    // the game.
    if (t.own) {
      d.Print(t.own(d));
      return true;
    }
    // The row stores a pointer to a member, which picks the hook out of this driver's set. An
    // unset hook leaves the loop and ends in the error below.
    if (const GameHooks::Dump& hook = d.hooks().*t.hook) {
      d.Print(hook());
      return true;
    }
    break;
  }
  err = "dump " + w + " is not available in this build yet";
  return false;
}

bool RunScreenshot(Driver& d, const ScriptLine& l, std::string& err, bool&) {
  // No frame is run, so game time stands still. AppRunner draws the scene again before saving it,
  // which makes this work in headless runs too, where RunFrame skips drawing.
  return d.runner().Screenshot(l.args[0], &err);
}

bool RunEcho(Driver& d, const ScriptLine& l, std::string&, bool&) {
  // Uses the raw rest of the line, since joining the split arguments would lose the spacing
  // between words.
  d.Echo(l.rest);
  return true;
}

nlohmann::json DumpLog(const Driver&) {
  // Starting from an explicit array makes an empty log print as [] and not as null.
  nlohmann::json arr = nlohmann::json::array();
  for (auto& e : engine::Log::Captured())
    arr.push_back({{"level", engine::LogLevelName(e.level)}, {"text", e.text}});
  return {{"log", arr}};
}

nlohmann::json DumpFrames(const Driver& d) {
  const FrameRunner::Counts n = d.runner().FrameCounts();
  return {{"ticked", n.ticked}, {"rendered", n.rendered}};
}

// The placeholder of argument `i` in a row's argument text ("[STEPS]" -> "STEPS").
std::string Placeholder(const Command& c, int i) {
  std::vector<std::string> words;
  std::string w;
  // The end of the text is handled like a space, so the last word is stored before the loop stops.
  // Brackets and dots are dropped: for `drag`, argument 4 of "X1 Y1 X2 Y2 [STEPS]" gives "STEPS".
  // The index must not be negative, which CommandHelp checks first.
  for (const char* p = c.args ? c.args : "";; ++p) {
    if (*p == ' ' || *p == '\0') {
      if (!w.empty()) words.push_back(w);
      w.clear();
      if (*p == '\0') break;
    } else if (*p != '[' && *p != ']' && *p != '.') {
      w += *p;
    }
  }
  return i < static_cast<int>(words.size()) ? words[i] : "argument";
}

}  // namespace

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {.name = "frames",
       .args = "N",
       .help = "run N frames",
       .minArgs = 1,
       .maxArgs = 1,
       .kinds = "i",
       .range = {.arg = 0, .hi = double(kMaxFramesPerCommand), .what = "frames"},
       .run = RunFrames},
      {.name = "wait",
       .args = "SECONDS",
       .help = "run enough frames to cover SECONDS of game time",
       .minArgs = 1,
       .maxArgs = 1,
       .kinds = "n",
       .range = {.arg = 0, .hi = 1e6, .what = "wait", .unit = " seconds"},
       .check = CheckWait,
       .run = RunWait},
      {.name = "dt",
       .args = "SECONDS",
       .help = "set the frame time, 1/60 s until set",
       .minArgs = 1,
       .maxArgs = 1,
       .kinds = "n",
       .range = {.arg = 0,
                 .lo = kMinFrameTime,
                 .hi = kMaxFrameTime,
                 .what = "dt",
                 .unit = " second",
                 .asFloat = true},
       .check = CheckDt,
       .run = RunDt},
      {.name = "down",
       .args = "X Y",
       .help = "a touch down at world point (X, Y): origin at the screen centre, y up",
       .minArgs = 2,
       .maxArgs = 2,
       .kinds = "n",
       .run = RunTouch<Type::Down>},
      {.name = "move",
       .args = "X Y",
       .help = "a touch move to (X, Y)",
       .minArgs = 2,
       .maxArgs = 2,
       .kinds = "n",
       .run = RunTouch<Type::Move>},
      {.name = "up",
       .args = "X Y",
       .help = "a touch up at (X, Y)",
       .minArgs = 2,
       .maxArgs = 2,
       .kinds = "n",
       .run = RunTouch<Type::Up>},
      {.name = "drag",
       .args = "X1 Y1 X2 Y2 [STEPS]",
       .help = "down, STEPS moves (default 10), up; a frame each",
       .minArgs = 4,
       .maxArgs = 5,
       .kinds = "nnnni",
       .range = {.arg = 4, .lo = 1, .hi = 10000, .what = "drag steps"},
       .run = RunDrag},
      {.name = "tap",
       .args = "NAME",
       .help = "down and up at the centre of the one active object NAME (A/B: a B below an A)",
       .minArgs = 1,
       .maxArgs = 1,
       .run = RunTap},
      {.name = "key",
       .help = "a key press",
       .minArgs = 1,
       .maxArgs = 1,
       .choices = KeyNames,
       .check = CheckKey,
       .run = RunKey},
      {.name = "app",
       .help = "a lifecycle notification; quit ends the run",
       .minArgs = 1,
       .maxArgs = 2,
       .kinds = "si",
       .choices = AppChoices,
       .check = CheckOneOf,
       .run = RunLifecycle},
      {.name = "clock",
       .args = "YYYY-MM-DDTHH:MM:SS",
       .help = "move the local clock",
       .minArgs = 1,
       .maxArgs = 1,
       .check = CheckClock,
       .run = RunClock},
      {.name = "player",
       .args = "set FIELD VALUE",
       .help = "set a field of the player record (at the top of a script: before the first frame)",
       .minArgs = 3,
       .maxArgs = 3,
       .check = CheckPlayer,
       .run = RunPlayer,
       .beforeFirstFrame = true},
      {.name = "seed",
       .args = "N",
       .help = "the random generator's seed (at the top of a --script run: overrides --seed)",
       .minArgs = 1,
       .maxArgs = 1,
       .kinds = "i",
       .check = CheckSeed,
       .run = RunStartLine,
       .beforeFirstFrame = true,
       .startOnly = true},
      {.name = "start",
       .args = "YYYY-MM-DDTHH:MM:SS",
       .help = "where the local clock starts (at the top of a --script run: overrides --now)",
       .minArgs = 1,
       .maxArgs = 1,
       .check = CheckClock,
       .run = RunStartLine,
       .beforeFirstFrame = true,
       .startOnly = true},
      {.name = "scene",
       .args = "N",
       .help = "start in scene N after the start-up (at the top of a --script run: overrides --scene)",
       .minArgs = 1,
       .maxArgs = 1,
       .kinds = "i",
       .range = {.arg = 0, .hi = 2, .what = "scene"},
       .run = RunStartLine,
       .beforeFirstFrame = true,
       .startOnly = true},
      {.name = "screen",
       .args = "WxH",
       .help = "the screen's size in pixels: at the top of a --script run as --size, later a resize",
       .minArgs = 1,
       .maxArgs = 1,
       .check = CheckScreen,
       .run = RunScreen,
       .beforeFirstFrame = true},
      {.name = "save",
       .help = "at the top of a --script run, before the start-up: empty the save, or store VALUE "
               "(the rest of the line) under KEY; needs --data-dir",
       .minArgs = 1,
       .maxArgs = 1000,
       .choices = SaveForms,
       .check = CheckSave,
       .run = RunStartLine,
       .beforeFirstFrame = true,
       .startOnly = true},
      {.name = "event",
       .help = "the event of that command without its frame: the next command that runs a frame "
               "delivers it (a recorded frame that received several)",
       .minArgs = 2,
       .maxArgs = 3,
       .choices = EventForms,
       .check = CheckEvent,
       .run = RunEvent},
      {.name = "board",
       .help = "lay out a board",
       .minArgs = 1,
       .maxArgs = 3,
       .choices = BoardForms,
       .check = CheckBoard,
       .run = RunBoard},
      {.name = "ads",
       .help = "the simulated rewarded-video service",
       .minArgs = 1,
       .maxArgs = 1,
       .choices = AdsModes,
       .check = CheckOneOf,
       .run = RunAds},
      {.name = "dump",
       .help = "print one JSON line",
       .minArgs = 1,
       .maxArgs = 1,
       .choices = DumpNames,
       .check = CheckOneOf,
       .run = RunDump},
      {.name = "screenshot",
       .args = "FILE",
       .help = "write the current frame as a PNG",
       .minArgs = 1,
       .maxArgs = 1,
       .run = RunScreenshot},
      {.name = "echo",
       .args = "[TEXT...]",
       .help = "print TEXT (the rest of the line, as written)",
       .maxArgs = 1000,
       .run = RunEcho},
  };
  return commands;
}

const Command* FindCommand(const std::string& name) {
  for (const Command& c : Commands())
    if (name == c.name) return &c;
  return nullptr;
}

ScriptStart ReadScriptStart(const std::vector<ScriptLine>& lines) {
  ScriptStart s;
  for (const ScriptLine& l : lines) {
    const Command* c = FindCommand(l.cmd);
    if (!c || !c->beforeFirstFrame) break;
    long long v = 0;
    if (l.cmd == "seed") {
      ParseInt(l.args[0], v);
      s.haveSeed = true;
      s.seed = static_cast<unsigned long long>(v);
    } else if (l.cmd == "start") {
      s.now = l.args[0];
    } else if (l.cmd == "scene") {
      ParseInt(l.args[0], v);
      s.scene = static_cast<int>(v);
    } else if (l.cmd == "screen") {
      ParseScreen(l.args[0], s.width, s.height);
    } else if (l.cmd == "save") {
      if (s.saveLine == 0) s.saveLine = l.line;
      ScriptStart::SaveStep step;
      step.clear = l.args[0] == "clear";
      if (!step.clear) {
        step.key = l.args[1];
        // The value is the rest of the line as written, spaces and all: after "put" and the key.
        const char* ws = " \t\n\v\f\r";
        size_t at = 0;
        for (int word = 0; word < 2 && at != std::string::npos; ++word) {
          at = l.rest.find_first_not_of(ws, at);
          at = at == std::string::npos ? at : l.rest.find_first_of(ws, at);
          at = at == std::string::npos ? at : l.rest.find_first_not_of(ws, at);
        }
        if (at != std::string::npos) step.value = l.rest.substr(at);
      }
      s.save.push_back(std::move(step));
    }
  }
  return s;
}

const std::vector<DumpTarget>& DumpTargets() {
  static const std::vector<DumpTarget> targets = {
      {"board", &GameHooks::dumpBoard, nullptr},
      {"player", &GameHooks::dumpPlayer, nullptr},
      {"challenges", &GameHooks::dumpChallenges, nullptr},
      {"events", &GameHooks::dumpEvents, nullptr},
      {"scene", nullptr, [](const Driver& d) { return d.DumpScene(); }},
      {"tree", nullptr, [](const Driver& d) { return d.DumpTree(); }},
      {"log", nullptr, DumpLog},
      {"audio", &GameHooks::dumpAudio, nullptr},
      {"native", &GameHooks::dumpNative, nullptr},
      {"frames", nullptr, DumpFrames},
  };
  return targets;
}

bool CheckRange(const Command& c, const ScriptLine& l, std::string& err) {
  const ArgRange& r = c.range;
  // A negative index means the row has no range. An optional argument that was left out passes as
  // well: `drag 0 0 5 5` has four arguments, so the range on argument 4 is not applied.
  if (r.arg < 0 || r.arg >= static_cast<int>(l.args.size())) return true;
  double v = 0;
  ParseFloat(l.args[r.arg], v);
  // A value that will be stored as a float is compared as one. The float nearest 0.1 is about
  // 0.1000000015 as a double, so with such a lower bound a typed 0.1 would be refused in double
  // precision although it becomes that very float.
  const bool in = r.asFloat ? static_cast<float>(v) >= static_cast<float>(r.lo) &&
                                  static_cast<float>(v) <= static_cast<float>(r.hi)
                            : v >= r.lo && v <= r.hi;
  if (in) return true;
  err = std::string(r.what) + " must be between " + Number(r.lo) + " and " + Number(r.hi) + r.unit;
  return false;
}

namespace {

std::string ShapeError(const Command& c, int n) {
  const std::string count = c.minArgs == c.maxArgs
                                ? std::to_string(c.minArgs)
                                : std::to_string(c.minArgs) + " to " + std::to_string(c.maxArgs);
  return "\"" + std::string(c.name) + "\" takes " + count + " argument(s), got " + std::to_string(n);
}

bool CheckKinds(const Command& c, const ScriptLine& l, std::string& err) {
  const size_t kinds = std::char_traits<char>::length(c.kinds);
  for (size_t i = 0; i < l.args.size(); ++i) {
    // The last letter repeats for further arguments: `down` has the kinds "n", which covers both X
    // and Y. The string needs at least one letter, since `kinds - 1` wraps around at zero. Letters
    // other than 'n' and 'i' accept the argument as it is.
    const char k = c.kinds[std::min(i, kinds - 1)];
    double d = 0;
    long long v = 0;
    if (k == 'n' && !ParseFloat(l.args[i], d)) {
      err = "bad number \"" + l.args[i] + "\"";
      return false;
    }
    if (k == 'i' && !ParseInt(l.args[i], v)) {
      err = "bad integer \"" + l.args[i] + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace

// Checks one script line without running it. `dt` is both read and written, so a caller should
// pass the same variable for the lines of a script in order, starting from the frame time in
// force.
bool CheckCommand(const ScriptLine& l, float& dt, std::string& err) {
  const Command* c = FindCommand(l.cmd);
  if (!c) {
    err = "unknown command \"" + l.cmd + "\"";
    return false;
  }
  const int n = static_cast<int>(l.args.size());
  // The count comes first because the later checks index the arguments without testing how many
  // there are.
  if (n < c->minArgs || n > c->maxArgs) {
    err = ShapeError(*c, n);
    return false;
  }
  // The order matters: the range test and the row's own check ignore parse failures, which
  // CheckKinds has ruled out by then. The own check runs last, so a line refused earlier cannot
  // change `dt`.
  return CheckKinds(*c, l, err) && CheckRange(*c, l, err) && (!c->check || c->check(*c, l, dt, err));
}

std::string HelpColumns(const std::vector<std::pair<std::string, std::string>>& rows) {
  constexpr size_t kMaxLeft = 26;
  size_t width = 0;
  // Long entries do not widen the column; they are left out of the width and get their help text
  // on the next line.
  for (const auto& row : rows)
    if (row.first.size() <= kMaxLeft) width = std::max(width, row.first.size());
  std::string out;
  for (const auto& [left, right] : rows) {
    out += "  " + left;
    if (left.size() > width) out += "\n  " + std::string(width, ' ');
    // With a width of 10, a 4-character entry gets 8 blanks and its help starts after 14
    // characters. A 12-character entry breaks the line, writes 12 blanks and then 2 more, so its
    // help starts after 14 as well.
    out += std::string(width + 2 - std::min(left.size(), width), ' ') + right + "\n";
  }
  return out;
}

std::string CommandHelp() {
  std::vector<std::pair<std::string, std::string>> rows;
  for (const Command& c : Commands()) {
    std::string left = c.name;
    // The row's argument text wins; without it the choices are listed, so `key` shows as "key
    // escape|back|space".
    const std::string args = c.args ? c.args : c.choices ? Join(c.choices(), "|") : "";
    if (!args.empty()) left += " " + args;
    std::string right = c.help;
    // The limits come from the same fields CheckRange uses, so help and check agree. For `drag`
    // this adds " (STEPS: 1 to 10000)".
    if (c.range.arg >= 0)
      right += " (" + Placeholder(c, c.range.arg) + ": " + Number(c.range.lo) + " to " + Number(c.range.hi) +
               c.range.unit + ")";
    rows.emplace_back(std::move(left), std::move(right));
  }
  return HelpColumns(rows);
}

}  // namespace quorbit
