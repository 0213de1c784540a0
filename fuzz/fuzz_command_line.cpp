// Arbitrary bytes as a command line (arguments split at NUL bytes): the parser either takes it,
// with every value inside its range, or refuses it with a message; it never reads files.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "engine/Clock.h"

namespace {
void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_command_line: %s\n", what);
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args{"quorbit"};
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  if (size > 0) args.push_back(cur);
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);

  quorbit::Options o;
  std::string err;
  const bool ok = quorbit::ParseArgs(static_cast<int>(args.size()), argv.data(), o, err);
  if (!ok) {
    Check(!err.empty(), "a refusal says why");
    return 0;
  }
  Check(err.empty(), "no message when taken");
  Check(o.scene >= -1 && o.scene <= 2, "scene -1..2");
  Check(o.width >= 64 && o.width <= 8192 && o.height >= 64 && o.height <= 8192, "size in range");
  // The options given, read as the parser reads them: each one that takes a value takes the next
  // argument, whatever it looks like.
  bool has[5] = {};
  const char* const withValue[] = {"--script", "--data-dir", "--font",  "--assets",
                                   "--now",    "--seed",     "--scene", "--size"};
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    for (int k = 0; k < 8; ++k)
      if (a == withValue[k]) {
        if (k < 5) has[k] = true;
        ++i;
        break;
      }
  }
  // An option given with a value never leaves an empty one behind.
  if (has[0]) Check(!o.script.empty(), "--script taken with an empty value");
  if (has[1]) Check(!o.dataDir.empty(), "--data-dir taken with an empty value");
  if (has[2]) Check(!o.font.empty(), "--font taken with an empty value");
  if (has[3]) Check(!o.assets.empty(), "--assets taken with an empty value");
  if (has[4]) {
    engine::LocalDateTime t;
    Check(engine::Clock::Parse(o.now, t), "--now taken that does not parse");
  }
  return 0;
}
