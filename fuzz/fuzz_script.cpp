// Arbitrary bytes as a driver script: parsing either accepts it or names a line inside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Commands.h"
#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<quorbit::ScriptLine> lines;
  std::string err;
  int line = 0;
  if (quorbit::ParseScript(text, lines, err, line)) {
    // What the top says about the start is read from any script that parses.
    const quorbit::ScriptStart start = quorbit::ReadScriptStart(lines);
    if ((start.saveLine == 0) != start.save.empty()) {
      std::fprintf(stderr, "save lines without their first line: %d\n", start.saveLine);
      std::abort();
    }
    return 0;
  }
  int total = 1;
  for (char c : text) total += c == '\n';
  if (line < 1 || line > total || err.empty()) {
    std::fprintf(stderr, "bad error report: line %d of %d: %s\n", line, total, err.c_str());
    std::abort();
  }
  return 0;
}
