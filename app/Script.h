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

bool ParseFloat(const std::string& s, double& out);
bool ParseInt(const std::string& s, long long& out);

}  // namespace quorbit
