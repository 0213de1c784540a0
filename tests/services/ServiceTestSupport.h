#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace servicetest {

// A fresh folder under the system's temp dir, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "quorbit-svc-XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (char* p = ::mkdtemp(buf.data())) mPath = p;
  }
  ~TempDir() {
    std::error_code ec;
    if (!mPath.empty()) std::filesystem::remove_all(mPath, ec);
  }
  const std::string& path() const { return mPath; }
  std::string operator/(const std::string& name) const { return mPath + "/" + name; }

 private:
  std::string mPath;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream b;
  b << in.rdbuf();
  return b.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// All captured log text joined, one entry a line.
inline std::string CapturedLog() {
  std::string all;
  for (const auto& e : engine::Log::Captured()) all += e.text + "\n";
  return all;
}

// Runs whole frames of a fixed frame time.
inline void RunFor(engine::Engine& e, double seconds, float dt = 1.0f / 60.0f) {
  int frames = static_cast<int>(seconds / dt + 0.5);
  for (int i = 0; i < frames; ++i) e.Tick(dt);
}

}  // namespace servicetest
