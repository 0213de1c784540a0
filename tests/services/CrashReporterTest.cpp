#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "services/CrashReporter.h"
#include "tests/common/Files.h"

using testkit::ReadFile;
using testkit::TempFolder;

namespace {

// Read at run time, so the compiler cannot prove the write below faults and drop it. Not null,
// so that a sanitizer's null check does not end the child before the fault does.
volatile uintptr_t gBadAddress = 16;

[[gnu::noinline]] void WriteToUnmappedPage() {
  *reinterpret_cast<volatile int*>(gBadAddress) = 7;
}

[[gnu::noinline]] void ThrowUncaught() {
  throw std::runtime_error("board state lost: cell 48");
}

struct Crash {
  const char* name;
  void (*crash)();
  int signal;            // what the process must die of
  const char* reported;  // what the report must say happened
};

const Crash kCrashes[] = {
    {"write to an unmapped page", [] { WriteToUnmappedPage(); }, SIGSEGV, "SIGSEGV"},
    {"abort", [] { std::abort(); }, SIGABRT, "SIGABRT"},
    {"trap", [] { __builtin_trap(); }, SIGILL, "SIGILL"},
    {"raised SIGFPE", [] { ::raise(SIGFPE); }, SIGFPE, "SIGFPE"},
    {"raised SIGBUS", [] { ::raise(SIGBUS); }, SIGBUS, "SIGBUS"},
    // noexcept: the test framework must not catch it first.
    {"uncaught exception", []() noexcept { ThrowUncaught(); }, SIGABRT,
     "uncaught exception: board state lost: cell 48"},
};

std::vector<std::filesystem::path> Reports(const std::string& dir) {
  std::vector<std::filesystem::path> out;
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(dir, ec)) out.push_back(e.path());
  return out;
}

// Forks a child that installs the reporter and crashes; returns its wait status.
int RunCrashingChild(const std::string& dataDir, void (*crash)()) {
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit none {
      0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);  // no core files from the test
    services::CrashReporter::Init("a4965db7d5", dataDir);
    crash();
    ::_exit(0);  // did not crash
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST(CrashReporterTest, FatalEventWritesReportThenDiesOfTheSameSignal) {
  for (const Crash& c : kCrashes) {
    SCOPED_TRACE(c.name);
    TempFolder data;
    int status = RunCrashingChild(data.path(), c.crash);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited normally with " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), c.signal);

    auto files = Reports(data / "crashes");
    ASSERT_EQ(files.size(), 1u);
    const std::string name = files[0].filename().string();
    // crash-<unix time>-<pid>.txt
    EXPECT_EQ(name.rfind("crash-", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".txt");
    const std::string text = ReadFile(files[0].string());
    EXPECT_NE(text.find(c.reported), std::string::npos) << text;
    EXPECT_NE(text.find("app id: a4965db7d5"), std::string::npos) << text;
    EXPECT_NE(text.find("build: " + services::CrashReporter::BuildDescription()), std::string::npos) << text;
    EXPECT_NE(text.find("backtrace:\n"), std::string::npos);
    EXPECT_NE(text.find("end of report"), std::string::npos) << "report cut short:\n" << text;
    // The backtrace has frames, one a line, between its heading and the end.
    size_t from = text.find("backtrace:\n") + 11, to = text.find("end of report");
    EXPECT_GE(std::count(text.begin() + from, text.begin() + to, '\n'), 3) << text;
  }
}

TEST(CrashReporterTest, ReportNameCarriesTheTimeAndThePidOfTheCrashedProcess) {
  TempFolder data;
  const long t0 = static_cast<long>(::time(nullptr));
  pid_t pid = ::fork();
  if (pid == 0) {
    services::CrashReporter::Init("a4965db7d5", data.path());
    ::raise(SIGABRT);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const long t1 = static_cast<long>(::time(nullptr));
  auto files = Reports(data / "crashes");
  ASSERT_EQ(files.size(), 1u);
  long t = 0, p = 0;
  ASSERT_EQ(std::sscanf(files[0].filename().c_str(), "crash-%ld-%ld.txt", &t, &p), 2);
  EXPECT_EQ(p, static_cast<long>(pid));
  EXPECT_GE(t, t0);
  EXPECT_LE(t, t1);
  EXPECT_NE(ReadFile(files[0].string()).find("pid: " + std::to_string(pid)), std::string::npos);
}

TEST(CrashReporterTest, WithoutReporterNoReportIsWritten) {
  // The child dies the same way but nothing installed a handler: the folder stays empty, so the
  // reports above really come from the reporter.
  TempFolder data;
  pid_t pid = ::fork();
  if (pid == 0) {
    struct rlimit none {
      0, 0
    };
    ::setrlimit(RLIMIT_CORE, &none);
    ::signal(SIGABRT, SIG_DFL);
    std::abort();
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(Reports(data / "crashes").empty());
}

TEST(CrashReporterTest, BuildDescriptionNamesVersionCompilerAndType) {
  const std::string b = services::CrashReporter::BuildDescription();
  EXPECT_EQ(b.rfind("version ", 0), 0u) << b;
  EXPECT_TRUE(b.find("GCC ") != std::string::npos || b.find("Clang ") != std::string::npos) << b;
  EXPECT_GE(std::count(b.begin(), b.end(), ','), 2) << b;
}

}  // namespace
