#pragma once
#include <string>
#include <vector>

namespace quorbit {

struct ScriptLine {
  int line = 0;  // 1-based line in the file
  std::string cmd;
  std::vector<std::string> args;
  std::string rest;  // text after the command (for echo)
};

// Splits a script into commands; blank lines and # comments are dropped. Checks every line's
// command and argument count/format up front, so a malformed script runs nothing.
// On error: false, `error` and `errorLine` set.
bool ParseScript(const std::string& text, std::vector<ScriptLine>& out, std::string& error, int& errorLine);

// What one command may cost: a frame time a float can hold and frames can add up (a smaller
// one rounds the game's clocks away), and a frame count that ends within a minute or so.
constexpr float kMinFrameTime = 0.0001f;
constexpr float kMaxFrameTime = 1.0f;
constexpr long long kMaxFramesPerCommand = 10000000;
constexpr float kDefaultFrameTime = 1.0f / 60.0f;

// The frames `wait seconds` runs at frame time `dt` (at least one); -1 when that is more than
// kMaxFramesPerCommand or `dt` is out of range.
long long WaitFrames(double seconds, float dt);

bool ParseFloat(const std::string& s, double& out);
bool ParseInt(const std::string& s, long long& out);

}  // namespace quorbit
