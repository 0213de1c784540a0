#pragma once
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/GameHooks.h"
#include "app/Script.h"

namespace engine {
class Engine;
}

namespace quorbit {

// Runs one frame of the whole program (events, engine tick, render); supplied by the app.
struct FrameRunner {
  virtual ~FrameRunner() = default;
  virtual void RunFrame(float dt) = 0;
  virtual bool Screenshot(const std::string& path, std::string* error) = 0;
  virtual void Quit() = 0;  // the quit notification
  // Frames run, and frames drawn (on screen or for a screenshot): an unchanged picture is not drawn.
  struct Counts {
    long long ticked = 0, rendered = 0;
  };
  virtual Counts FrameCounts() const = 0;
};

// Executes script commands against a running game. Output (dump/echo lines) goes to `out`.
class Driver {
 public:
  Driver(engine::Engine& e, FrameRunner& runner, GameHooks& hooks, FILE* out);

  // Lines that must act before the first frame (leading `player set`) are run by RunPrelude.
  size_t RunPrelude(const std::vector<ScriptLine>& lines, std::string& error, int& errorLine);
  // Runs lines[from..]; returns false with error/errorLine on a command that cannot be carried
  // out. `quit` is set when the script ended the run with `app quit`.
  bool Run(const std::vector<ScriptLine>& lines, size_t from, std::string& error, int& errorLine, bool& quit);

  float dt = kDefaultFrameTime;
  // The lines that say how the run starts were taken before the game started (a --script run);
  // elsewhere they cannot be honoured and are errors.
  bool startTaken = false;

  nlohmann::json DumpTree() const;
  nlohmann::json DumpScene() const;
  // The world centre of the one active object called `name` ("parent/name" narrows it down).
  bool FindTapTarget(const std::string& name, float& x, float& y, std::string& err) const;

  // What the commands (app/Commands.cpp) act on.
  engine::Engine& engine() { return mEngine; }
  FrameRunner& runner() { return mRunner; }
  const FrameRunner& runner() const { return mRunner; }
  GameHooks& hooks() { return mHooks; }
  void Frames(long long n);
  void Print(const nlohmann::json& j);
  void Echo(const std::string& text);

 private:
  bool Exec(const ScriptLine& l, std::string& err, bool& quit);

  engine::Engine& mEngine;
  FrameRunner& mRunner;
  GameHooks& mHooks;
  FILE* mOut;
};

}  // namespace quorbit
