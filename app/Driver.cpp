#include "app/Driver.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace quorbit {

Driver::Driver(engine::Engine& e, FrameRunner& runner, GameHooks& hooks, FILE* out)
    : mEngine(e), mRunner(runner), mHooks(hooks), mOut(out) {}

void Driver::Print(const nlohmann::json& j) {
  std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fprintf(mOut, "%s\n", s.c_str());
  std::fflush(mOut);
}

void Driver::Frames(long long n) {
  for (long long i = 0; i < n; ++i) mRunner.RunFrame(dt);
}

size_t Driver::RunPrelude(const std::vector<ScriptLine>& lines, std::string& error, int& errorLine) {
  size_t i = 0;
  for (; i < lines.size() && lines[i].cmd == "player"; ++i) {
    bool quit = false;
    if (!Exec(lines[i], error, quit)) {
      errorLine = lines[i].line;
      return static_cast<size_t>(-1);
    }
  }
  return i;
}

bool Driver::Run(const std::vector<ScriptLine>& lines, size_t from, std::string& error, int& errorLine,
                 bool& quit) {
  quit = false;
  for (size_t i = from; i < lines.size(); ++i) {
    if (!Exec(lines[i], error, quit)) {
      errorLine = lines[i].line;
      return false;
    }
    if (quit) return true;
  }
  return true;
}

bool Driver::FindTapTarget(const std::string& name, float& x, float& y, std::string& err) const {
  std::string above, leaf = name;
  size_t slash = name.rfind('/');
  if (slash != std::string::npos) {
    above = name.substr(0, slash);
    leaf = name.substr(slash + 1);
  }
  std::vector<engine::GameObject*> found;
  for (auto& r : mEngine.Roots())
    r->Walk(
        [&](engine::GameObject& g) {
          if (g.name != leaf) return;
          if (!above.empty()) {
            bool under = false;
            for (auto* p = g.parent(); p && !under; p = p->parent()) under = p->name == above;
            if (!under) return;
          }
          found.push_back(&g);
        },
        true);
  if (found.empty()) {
    err = "no active object named \"" + name + "\"";
    return false;
  }
  if (found.size() > 1) {
    err = std::to_string(found.size()) + " active objects are named \"" + name + "\"";
    return false;
  }
  engine::Rect r = found[0]->WorldRect();
  x = r.cx;
  y = r.cy;
  return true;
}

nlohmann::json Driver::DumpTree() const {
  nlohmann::json arr = nlohmann::json::array();
  for (auto& r : mEngine.Roots())
    r->Walk(
        [&](engine::GameObject& g) {
          nlohmann::json o;
          o["path"] = g.Path();
          engine::Rect rc = g.WorldRect();
          o["rect"] = {rc.cx - rc.w / 2, rc.cy - rc.h / 2, rc.w, rc.h};
          for (auto& c : g.components())
            if (c->enabled()) c->DescribeInto(o);
          arr.push_back(std::move(o));
        },
        true);
  return arr;
}

nlohmann::json Driver::DumpScene() const {
  nlohmann::json o;
  o["scene"] = mEngine.CurrentScene();
  o["state"] = nullptr;
  o["changing"] = false;
  o["panels"] = nlohmann::json::array();
  o["paused"] = nullptr;
  if (mHooks.describeScene) mHooks.describeScene(o);
  return o;
}

bool Driver::Exec(const ScriptLine& l, std::string& err, bool& quit) {
  const auto& a = l.args;
  auto num = [&](size_t i) {
    double d = 0;
    ParseFloat(a[i], d);
    return d;
  };
  auto act = [&](const GameHooks::Act& hook, const char* what, const std::vector<std::string>& args) {
    if (!hook) {
      err = std::string(what) + " is not available in this build yet";
      return false;
    }
    err = hook(args);
    return err.empty();
  };

  if (l.cmd == "frames") {
    long long n = 0;
    ParseInt(a[0], n);
    if (n < 0 || n > kMaxFramesPerCommand) {
      err = "frames must be between 0 and " + std::to_string(kMaxFramesPerCommand);
      return false;
    }
    Frames(n);
  } else if (l.cmd == "wait") {
    // The script was checked with the same rule; this guards a frame time set from outside.
    const long long n = WaitFrames(num(0), dt);
    if (n < 0) {
      err = "wait " + a[0] + " cannot run at this frame time";
      return false;
    }
    Frames(n);
  } else if (l.cmd == "dt") {
    const float f = static_cast<float>(num(0));
    if (!(f >= kMinFrameTime && f <= kMaxFrameTime)) {
      err = "dt must be between 0.0001 and 1 second";
      return false;
    }
    dt = f;
  } else if (l.cmd == "down" || l.cmd == "move" || l.cmd == "up") {
    auto type = l.cmd == "down"   ? engine::PointerEvent::Type::Down
                : l.cmd == "move" ? engine::PointerEvent::Type::Move
                                  : engine::PointerEvent::Type::Up;
    mEngine.PushPointer({type, float(num(0)), float(num(1))});
    Frames(1);
  } else if (l.cmd == "drag") {
    float x1 = num(0), y1 = num(1), x2 = num(2), y2 = num(3);
    long long steps = 10;
    if (a.size() == 5) ParseInt(a[4], steps);
    mEngine.PushPointer({engine::PointerEvent::Type::Down, x1, y1});
    Frames(1);
    for (long long i = 1; i <= steps; ++i) {
      float t = float(i) / float(steps);
      mEngine.PushPointer({engine::PointerEvent::Type::Move, x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
      Frames(1);
    }
    mEngine.PushPointer({engine::PointerEvent::Type::Up, x2, y2});
    Frames(1);
  } else if (l.cmd == "tap") {
    float x, y;
    if (!FindTapTarget(a[0], x, y, err)) return false;
    mEngine.PushPointer({engine::PointerEvent::Type::Down, x, y});
    Frames(1);
    mEngine.PushPointer({engine::PointerEvent::Type::Up, x, y});
    Frames(1);
  } else if (l.cmd == "key") {
    mEngine.PushKey(a[0]);
    Frames(1);
  } else if (l.cmd == "app") {
    if (a[0] == "pause")
      mEngine.SendPause(true);
    else if (a[0] == "resume")
      mEngine.SendPause(false);
    else if (a[0] == "focus")
      mEngine.SendFocus(a[1] == "1");
    else if (a[0] == "quit")
      mRunner.Quit();
    Frames(1);
    if (a[0] == "quit") quit = true;
  } else if (l.cmd == "clock") {
    engine::LocalDateTime t;
    engine::Clock::Parse(a[0], t);
    mEngine.clock.SetFixed(t);
  } else if (l.cmd == "player") {
    return act(mHooks.playerSet, "player set", {a[1], a[2]});
  } else if (l.cmd == "board") {
    if (!act(mHooks.board, "board", a)) return false;
    Frames(1);
  } else if (l.cmd == "ads") {
    if (!act(mHooks.ads, "ads", a)) return false;
    Frames(1);
  } else if (l.cmd == "dump") {
    const std::string& w = a[0];
    GameHooks::Dump hook;
    if (w == "board")
      hook = mHooks.dumpBoard;
    else if (w == "player")
      hook = mHooks.dumpPlayer;
    else if (w == "challenges")
      hook = mHooks.dumpChallenges;
    else if (w == "events")
      hook = mHooks.dumpEvents;
    else if (w == "audio")
      hook = mHooks.dumpAudio;
    else if (w == "native")
      hook = mHooks.dumpNative;
    if (w == "scene") {
      Print(DumpScene());
    } else if (w == "tree") {
      Print(DumpTree());
    } else if (w == "log") {
      nlohmann::json arr = nlohmann::json::array();
      for (auto& e : engine::Log::Captured())
        arr.push_back({{"level", engine::LogLevelName(e.level)}, {"text", e.text}});
      Print({{"log", arr}});
    } else if (hook) {
      Print(hook());
    } else {
      err = "dump " + w + " is not available in this build yet";
      return false;
    }
  } else if (l.cmd == "screenshot") {
    if (!mRunner.Screenshot(a[0], &err)) return false;
  } else if (l.cmd == "echo") {
    std::fprintf(mOut, "%s\n", l.rest.c_str());
    std::fflush(mOut);
  } else {
    err = "unknown command \"" + l.cmd + "\"";
    return false;
  }
  return true;
}

}  // namespace quorbit
