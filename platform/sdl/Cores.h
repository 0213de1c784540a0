#pragma once
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

namespace quorbit {

// The processors this process may run on: fewer than the machine has under a CPU set (a
// container, taskset), where more threads than that only wait for each other.
inline unsigned UsableCores() {
#if defined(__linux__)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
    return static_cast<unsigned>(CPU_COUNT(&set));
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? n : 1;
}

}  // namespace quorbit
