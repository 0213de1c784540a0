// Calls the browser's C library declares but does not provide. A page starts no processes and
// has no signal stacks: both report ENOSYS, so the callers take their "not available" paths.
#include <errno.h>
#include <signal.h>
#include <spawn.h>

extern "C" int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                            char* const[], char* const[]) {
  return ENOSYS;
}

extern "C" int sigaltstack(const stack_t*, stack_t*) {
  errno = ENOSYS;
  return -1;
}
