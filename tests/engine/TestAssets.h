/*
 * Makes a uniquely named folder under the system temp directory, lets a test write files into it
 * by relative path, and deletes the whole tree when the object goes out of scope.
 */
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

// A throwaway assets folder (Resources/ and Scenes/) for tests that load files.
struct TempAssets {
  std::filesystem::path dir;
  TempAssets() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "qbassets-XXXXXX").string();
    char* made = mkdtemp(tmpl.data());
    dir = made ? made : tmpl;
    std::filesystem::create_directories(dir / "Resources");
    std::filesystem::create_directories(dir / "Scenes");
  }
  ~TempAssets() {
    // The error_code overload keeps a failed delete from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void Write(const std::string& rel, const std::string& text) const {
    auto p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::string Path() const { return dir.string(); }
};
