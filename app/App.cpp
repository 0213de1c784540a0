#include "app/App.h"

#include <cstdio>

namespace quorbit {
int RunApp(int, char**) {
  std::fprintf(stderr, "quorbit: the driver is being written\n");
  return 1;
}
}  // namespace quorbit
