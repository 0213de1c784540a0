/*
 * Turns a fatal signal or an uncaught exception into a text report, then lets the process end by
 * the default action. Init fills static buffers with the report directory, app id and build text
 * before it installs OnFatalSignal and OnTerminate. Both handlers meet in WriteReport, which reads
 * those buffers and writes straight to a file descriptor through Out. They share gHandling: once
 * it is set, neither starts another report. With only EnableUncaughtExceptionHandler called, the
 * buffers are still empty and the report goes to stderr.
 */
#include "services/CrashReporter.h"

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define QUORBIT_HAVE_BACKTRACE 1
#endif
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <filesystem>

#include "engine/Engine.h"
#include "engine/Log.h"

#ifndef QUORBIT_VERSION
#error "QUORBIT_VERSION comes from project() in CMakeLists.txt"
#endif

namespace services {

namespace {

// Everything the handlers read is prepared here at Init, so the signal path only formats
// integers and calls write(2).
char gDir[1024];
char gAppId[64];
char gBuild[256];
bool gInstalled = false;
// Set before a report starts and not cleared again, so a different fatal signal raised while the
// report is being written goes straight to the default action instead of starting over.
volatile sig_atomic_t gHandling = 0;
// Static, so it needs no heap. It must hold WriteReport's local arrays as well as the frames of
// the calls made from there.
alignas(16) char gAltStack[64 * 1024];

const int kSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};

const char* SignalName(int sig) {
  switch (sig) {
    case SIGSEGV:
      return "SIGSEGV (invalid memory access)";
    case SIGABRT:
      return "SIGABRT (abort)";
    case SIGFPE:
      return "SIGFPE (arithmetic error)";
    case SIGILL:
      return "SIGILL (illegal instruction)";
    case SIGBUS:
      return "SIGBUS (bus error)";
    default:
      return "unknown signal";
  }
}

// Small async-signal-safe writers.
// Decimal text of v in b (24 bytes), without allocating: safe inside a signal handler.
const char* Decimal(uint64_t v, char* b) {
  // Digits are filled in from the end: for 305, b[22] is '5', b[21] is '0', b[20] is '3' and the
  // result points at b + 20. The largest uint64_t has 20 digits, so the front of b is not reached.
  int i = 23;
  b[i] = 0;
  // The body runs once even for v = 0, which gives "0" rather than an empty text.
  do {
    b[--i] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v && i > 0);
  return b + i;
}

struct Out {
  int fd;
  void Str(const char* s) {
    size_t n = std::strlen(s);
    // write may take only part of the text, so the loop goes on from where it stopped. An
    // interrupted call is repeated; on another error the rest of the text is dropped.
    while (n > 0) {
      ssize_t w = ::write(fd, s, n);
      if (w < 0) {
        if (errno == EINTR) continue;
        return;
      }
      s += w;
      n -= static_cast<size_t>(w);
    }
  }
  void Num(uint64_t v) {
    char b[24];
    Str(Decimal(v, b));
  }
  void Hex(uintptr_t v) {
    char b[2 + 2 * sizeof(uintptr_t) + 1];
    const char* d = "0123456789abcdef";
    int n = 2 * static_cast<int>(sizeof(uintptr_t));
    b[0] = '0';
    b[1] = 'x';
    // Highest digit first and always full width: with 8-byte pointers n is 16, so i = 0 shifts by
    // 60 and i = 15 by 0. Small addresses keep their leading zeros.
    for (int i = 0; i < n; ++i) b[2 + i] = d[(v >> (4 * (n - 1 - i))) & 0xf];
    b[2 + n] = 0;
    Str(b);
  }
};

// Appends to a fixed buffer without allocating.
struct Buf {
  char* p;
  size_t cap, len = 0;
  // One byte is kept for the terminator, so text that does not fit is cut and p still ends in a
  // zero. This needs cap to be at least 1.
  void Str(const char* s) {
    while (*s && len + 1 < cap) p[len++] = *s++;
    p[len] = 0;
  }
  void Num(uint64_t v) {
    char b[24];
    Str(Decimal(v, b));
  }
};

// detail may be null, which leaves out the colon and the text after it; what must not be null.
void WriteReport(const char* what, const char* detail, bool hasAddr, uintptr_t addr) {
  const uint64_t now = static_cast<uint64_t>(::time(nullptr));
  const uint64_t pid = static_cast<uint64_t>(::getpid());
  // Large enough for the longest name: 1023 characters of gDir, 7 for "/crash-", two numbers of up
  // to 20 digits, a dash and ".txt" make 1075 plus the terminator.
  char path[1200];
  int fd = -1;
  if (gDir[0]) {
    Buf b{path, sizeof path};
    b.Str(gDir);
    b.Str("/crash-");
    b.Num(now);
    b.Str("-");
    b.Num(pid);
    b.Str(".txt");
    fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  // With no directory, or when the file cannot be opened, the whole report goes to stderr instead.
  Out out{fd >= 0 ? fd : 2};
  out.Str("Quorbit crash report\napp id: ");
  out.Str(gAppId);
  out.Str("\ntime: ");
  out.Num(now);
  out.Str("\npid: ");
  out.Num(pid);
  out.Str("\nwhat: ");
  out.Str(what);
  if (detail) {
    out.Str(": ");
    out.Str(detail);
  }
  if (hasAddr) {
    out.Str("\nfault address: ");
    out.Hex(addr);
  }
  out.Str("\nbuild: ");
  out.Str(gBuild);
  out.Str("\nbacktrace:\n");
#ifdef QUORBIT_HAVE_BACKTRACE
  // Stacks deeper than 64 frames are cut at the outer end. The symbols go directly to the
  // descriptor because the variant that returns strings would call malloc.
  void* frames[64];
  int n = ::backtrace(frames, 64);
  ::backtrace_symbols_fd(frames, n, out.fd);
#else
  out.Str("(this C library gives no backtrace)\n");
#endif
  out.Str("end of report\n");
  // Only a report that went to a file needs this short line on stderr; otherwise the full text is
  // already there.
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
    Out err{2};
    err.Str("crash: ");
    err.Str(what);
    if (detail) {
      err.Str(": ");
      err.Str(detail);
    }
    err.Str("; report written to ");
    err.Str(path);
    err.Str("\n");
  }
}

void RestoreDefault(int sig) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  ::sigaction(sig, &sa, nullptr);
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  if (!gHandling) {
    gHandling = 1;
    // Only these signals carry a fault address. For SIGABRT the address line is left out, as
    // si_addr has no meaning there.
    const bool fault = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
    WriteReport("signal", SignalName(sig), fault && info,
                info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0);
  }
  // Die of the same signal: re-raised now, delivered once this handler returns (a hardware fault
  // also simply recurs with the default action).
  RestoreDefault(sig);
  ::raise(sig);
}

void OnTerminate() {
  // Not a signal context: the usual library is fine here.
  std::string detail = "no active exception";
  const char* what = "std::terminate";
  // Null when std::terminate was reached without an exception being handled; the two defaults
  // above then stand.
  if (std::exception_ptr e = std::current_exception()) {
    what = "uncaught exception";
    try {
      // An exception_ptr cannot be inspected directly, so it is thrown again here and the catch
      // clauses sort it by type.
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      detail = ex.what();
    } catch (...) {
      detail = "exception of unknown type";
    }
  }
  if (!gHandling) {
    gHandling = 1;
    WriteReport(what, detail.c_str(), false, 0);
  }
  // abort raises SIGABRT, which would otherwise pass through OnFatalSignal first when Init has
  // installed it.
  RestoreDefault(SIGABRT);
  std::abort();
}

// Cuts s to cap - 1 characters and always terminates dst.
void CopyTo(char* dst, size_t cap, const std::string& s) {
  std::snprintf(dst, cap, "%s", s.c_str());
}

}  // namespace

std::string CrashReporter::BuildDescription() {
  // Clang is tested before GCC because it defines __GNUC__ too.
  char compiler[96];
#if defined(__clang__)
  std::snprintf(compiler, sizeof compiler, "Clang %d.%d.%d", __clang_major__, __clang_minor__,
                __clang_patchlevel__);
#elif defined(__GNUC__)
  std::snprintf(compiler, sizeof compiler, "GCC %d.%d.%d", __GNUC__, __GNUC_MINOR__, __GNUC_PATCHLEVEL__);
#else
  std::snprintf(compiler, sizeof compiler, "unknown compiler");
#endif
#if defined(QUORBIT_BUILD_TYPE)
  const char* type = QUORBIT_BUILD_TYPE;
#elif defined(__OPTIMIZE__) && defined(NDEBUG)
  const char* type = "optimised, assertions off";
#elif defined(__OPTIMIZE__)
  const char* type = "optimised, assertions on";
#else
  const char* type = "debug";
#endif
  std::string s = std::string("version ") + QUORBIT_VERSION + ", " + compiler + ", " + type;
#if defined(__SANITIZE_ADDRESS__)
  s += ", ASan";
#endif
  return s;
}

void CrashReporter::Init(const std::string& appId, const std::string& dataDir) {
  std::string base = dataDir;
  if (base.empty() && engine::Engine::HasCurrent()) base = engine::Engine::Current().DataDir();
  // Cleared first, so a repeated Init without a usable directory does not keep the earlier one.
  gDir[0] = 0;
  if (!base.empty()) {
    std::string dir = base + "/crashes";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // 1023 characters is the longest path that fits. A longer one is refused, since a cut path
    // would name a different directory.
    if (ec || dir.size() >= sizeof gDir)
      engine::Log::Warning("crash reporter: cannot use " + dir + "; reports go to stderr");
    else
      CopyTo(gDir, sizeof gDir, dir);
  }
  CopyTo(gAppId, sizeof gAppId, appId.empty() ? std::string("(none)") : appId);
  CopyTo(gBuild, sizeof gBuild, BuildDescription());

  // The first backtrace() may load the unwinder and allocate: do it now, not in a handler.
#ifdef QUORBIT_HAVE_BACKTRACE
  void* warm[4];
  ::backtrace(warm, 4);
#endif

  // A stack of its own, so that a stack overflow can still be reported.
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  // An alternate stack belongs to the thread that sets it, so this one serves the thread calling
  // Init.
  ss.ss_sp = gAltStack;
  ss.ss_size = sizeof gAltStack;
  ::sigaltstack(&ss, nullptr);

  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_sigaction = OnFatalSignal;
  // SA_ONSTACK moves the handler to gAltStack, and SA_SIGINFO selects the three-argument handler
  // that receives the fault address.
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  // Comes after the buffers are filled, because a handler may run as soon as it is installed.
  for (int sig : kSignals) ::sigaction(sig, &sa, nullptr);
  EnableUncaughtExceptionHandler();
  gInstalled = true;
  engine::Log::Info("crash reporter: ready (app id " + appId + ")");
}

void CrashReporter::EnableUncaughtExceptionHandler() {
  std::set_terminate(OnTerminate);
}

bool CrashReporter::IsInstalled() {
  return gInstalled;
}

std::string CrashReporter::ReportDir() {
  return gDir;
}

}  // namespace services
