// Arbitrary bytes as a driver script: parsing either accepts it or names a line inside it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<quorbit::ScriptLine> lines;
  std::string err;
  int line = 0;
  if (quorbit::ParseScript(text, lines, err, line)) return 0;
  int total = 1;
  for (char c : text) total += c == '\n';
  if (line < 1 || line > total || err.empty()) {
    std::fprintf(stderr, "bad error report: line %d of %d: %s\n", line, total, err.c_str());
    std::abort();
  }
  return 0;
}
