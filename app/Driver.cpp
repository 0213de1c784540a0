/*
 * Carries out parsed script lines against a running engine and writes their output. RunPrelude
 * takes the leading lines that act before the first frame and returns the index where Run goes on;
 * both pass each line to Exec, which looks up the command's row and calls its run function. Those
 * functions get the Driver itself, so its frame, print and lookup methods are public.
 */
#include "app/Driver.h"

#include "app/Commands.h"
#include "engine/Engine.h"

namespace quorbit {

Driver::Driver(engine::Engine& e, FrameRunner& runner, GameHooks& hooks, FILE* out)
    : mEngine(e), mRunner(runner), mHooks(hooks), mOut(out) {}

// Bytes that are not UTF-8 become the replacement character instead of making dump throw, and the
// compact form keeps each value on one line.
void Driver::Print(const nlohmann::json& j) {
  std::string s = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::fprintf(mOut, "%s\n", s.c_str());
  std::fflush(mOut);
}

void Driver::Echo(const std::string& text) {
  std::fprintf(mOut, "%s\n", text.c_str());
  std::fflush(mOut);
}

void Driver::Frames(long long n) {
  for (long long i = 0; i < n; ++i) mRunner.RunFrame(dt);
}

// An unknown command also ends the prelude without an error, so Run meets it and reports it. Two
// leading prelude lines give 2; size_t(-1) means a line failed and error and errorLine are set.
size_t Driver::RunPrelude(const std::vector<ScriptLine>& lines, std::string& error, int& errorLine) {
  size_t i = 0;
  for (; i < lines.size(); ++i) {
    const Command* c = FindCommand(lines[i].cmd);
    if (!c || !c->beforeFirstFrame) break;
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
  // Only the last slash splits: "Panel/Close" looks for "Close" with "Panel" as any ancestor, not
  // just the direct parent.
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
  for (auto& r : mEngine.Roots()) r->DescribeTreeInto(arr);
  return arr;
}

nlohmann::json Driver::DumpScene() const {
  nlohmann::json o;
  // Each key has a value before the hook runs, so the dump keeps its shape when the hook is empty.
  o["scene"] = mEngine.CurrentScene();
  o["state"] = nullptr;
  o["changing"] = false;
  o["panels"] = nlohmann::json::array();
  o["paused"] = nullptr;
  if (mHooks.describeScene) mHooks.describeScene(o);
  return o;
}

bool Driver::Exec(const ScriptLine& l, std::string& err, bool& quit) {
  const Command* c = FindCommand(l.cmd);
  if (!c) {
    err = "unknown command \"" + l.cmd + "\"";
    return false;
  }
  // A line built by hand was never checked against its bounds.
  return CheckRange(*c, l, err) && c->run(*this, l, err, quit);
}

}  // namespace quorbit
