#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/common/Files.h"
#include "tests/common/Xvfb.h"

// Runs the real quorbit binary headless on a script and collects its stdout lines.
struct BinaryRun {
  int status = -1;
  std::vector<std::string> lines;
  std::vector<nlohmann::json> json;  // the lines that parse as JSON

  // First printed object that has key `k`.
  const nlohmann::json* With(const std::string& k) const {
    for (auto& j : json)
      if (j.is_object() && j.contains(k)) return &j;
    return nullptr;
  }
};

// A scenario's data folder: removed after a passing test, kept (and named) after a failing one.
template <const char* Tag>
class ScenarioFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = testkit::MakeTempFolder(std::string("qb-") + Tag);
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override {
    if (!HasFailure())
      std::filesystem::remove_all(dir);
    else
      std::fprintf(stderr, "scenario files kept in %s\n", dir.c_str());
  }
  std::string dir;
};

inline BinaryRun RunScript(const std::string& script, const std::string& dataDir,
                           const std::string& extraArgs = "") {
  std::string scriptFile = dataDir + "/script.txt";
  std::filesystem::create_directories(dataDir);
  std::ofstream(scriptFile) << script;
  std::string cmd = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy '") + QUORBIT_BINARY +
                    "' --headless --script '" + scriptFile + "' --data-dir '" + dataDir + "' " + extraArgs +
                    " 2>'" + dataDir + "/stderr.txt'";
  BinaryRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 1 << 16> buf;
  std::string acc;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) acc.append(buf.data(), n);
  int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  size_t start = 0;
  while (start < acc.size()) {
    size_t nl = acc.find('\n', start);
    if (nl == std::string::npos) nl = acc.size();
    std::string line = acc.substr(start, nl - start);
    r.lines.push_back(line);
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) r.json.push_back(j);
    start = nl + 1;
  }
  return r;
}

// What the real binary printed for a command line (no script unless the arguments name one).
struct ArgsRun {
  int status = -1;
  std::string out, err;
};

// Runs the binary with `args` (already quoted for the shell), stdin from /dev/null, on the dummy
// video driver and with a time limit, so that a window run without a display cannot hang a test.
// With `windowData` set it runs in a window on a virtual X server (xvfb-run) and is sent
// SIGTERM, the way a desktop ends a session, a second after the start-up made that data folder's
// crashes/ (or after 30 s).
inline ArgsRun RunArgs(const std::string& args, const std::string& dir, const std::string& windowData = "") {
  const std::string errFile = dir + "/args-stderr.txt";
  std::string cmd = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 20 '" + std::string(QUORBIT_BINARY) +
                    "' " + args + " 2>'" + errFile + "' </dev/null";
  if (!windowData.empty()) {
    const std::string runner = dir + "/window-run.sh";
    std::ofstream(runner) << "'" << QUORBIT_BINARY << "' " << args << " </dev/null & pid=$!\n"
                          << "for i in $(seq 300); do [ -d '" << windowData
                          << "/crashes' ] && break; sleep 0.1; done\n"
                          << "sleep 1; kill -TERM $pid; wait $pid\n";
    cmd = testing_support::XvfbRun() + "sh '" + runner + "' 2>'" + errFile + "'";
  }
  ArgsRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  std::array<char, 1 << 16> buf;
  for (size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) r.out.append(buf.data(), n);
  const int st = pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.err = testkit::ReadFile(errFile);
  return r;
}
