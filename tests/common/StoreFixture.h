#pragma once
// An engine on a save file of its own: named for the running test, empty at the start, removed
// after it. Reopen() closes and opens the file again, as a new run of the game would.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/SaveStore.h"

namespace testkit {

class StoreFileTest : public ::testing::Test {
 protected:
  std::unique_ptr<engine::Engine> eng;
  std::unique_ptr<engine::SaveStore> store;
  std::string path;

  // Makes the engine (unless the test made its own first) and opens an empty file tagged `tag`.
  void OpenFreshStore(const std::string& tag) {
    if (!eng) eng = std::make_unique<engine::Engine>();
    path = ::testing::TempDir() + tag + "-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db";
    std::filesystem::remove(path);
    Reopen();
  }
  void Reopen() {
    store.reset();
    std::string err;
    store = engine::SaveStore::Open(path, &err);
    ASSERT_TRUE(store) << err;
    eng->SetSaveStore(store.get());
  }
  void TearDown() override {
    store.reset();
    eng.reset();
    if (!path.empty()) std::filesystem::remove(path);
  }
};

}  // namespace testkit
