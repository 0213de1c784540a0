/*
 * Creates a uniquely named temporary folder with the two subfolders an assets tree needs, lets a
 * test write files into it, and deletes it all on destruction.
 */
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "tests/common/Files.h"

// A throwaway assets folder (Resources/ and Scenes/) for tests that load files.
struct TempAssets {
  std::filesystem::path dir;
  TempAssets() {
    dir = testkit::MakeTempFolder("qbassets");
    if (dir.empty()) {
      // Fatal gtest assertions cannot be used in a constructor, so this records the failure and
      // returns with dir empty.
      ADD_FAILURE() << "no temporary assets folder";
      return;
    }
    std::filesystem::create_directories(dir / "Resources");
    std::filesystem::create_directories(dir / "Scenes");
  }
  ~TempAssets() {
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
  void Write(const std::string& rel, const std::string& text) const {
    auto p = dir / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::string Path() const { return dir.string(); }
};
