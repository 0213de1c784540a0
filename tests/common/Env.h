#pragma once
// Environment variables in tests: lengths of the long runs, and settings restored afterwards.
#include <cstdlib>
#include <string>

namespace testkit {

// A positive whole number from the environment (how long a soak runs), else `fallback`.
inline int EnvCount(const char* name, int fallback) {
  const char* v = std::getenv(name);
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : fallback;
}

// Puts an environment variable back as it was when this ends; sets it to `value` meanwhile, or
// (without one) leaves the test to change it.
class ScopedEnv {
 public:
  explicit ScopedEnv(const char* name, const char* value = nullptr) : mName(name) {
    const char* v = std::getenv(name);
    mHad = v != nullptr;
    if (mHad) mOld = v;
    if (value) ::setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (mHad)
      ::setenv(mName.c_str(), mOld.c_str(), 1);
    else
      ::unsetenv(mName.c_str());
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string mName, mOld;
  bool mHad = false;
};

}  // namespace testkit
