// Arbitrary bytes as a layout file: a malformed layout must give a clear error (naming the file)
// or a tree, never a crash; a built tree must live and die in the world cleanly.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/BoundedJson.h"
#include "engine/Engine.h"
#include "engine/Layout.h"
#include "engine/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static engine::Engine* eng = [] {
    engine::Log::SetStderr(false);
    return new engine::Engine();
  }();
  // The game reads layouts with nesting bounded; so does this target.
  nlohmann::json doc;
  if (engine::ParseBoundedJson(std::string(reinterpret_cast<const char*>(data), size), doc) !=
      engine::JsonRead::Ok)
    return 0;
  std::string err;
  auto tree = engine::LayoutLoader::Build(doc, "fuzz.json", &err);
  if (!tree) {
    if (err.find("fuzz.json") == std::string::npos) {
      std::fprintf(stderr, "error does not name the file: %s\n", err.c_str());
      std::abort();
    }
    return 0;
  }
  engine::GameObject* g = eng->Adopt(std::move(tree));
  eng->Tick(1.0f / 60.0f);
  engine::DrawList list;
  eng->BuildDrawList(list);
  eng->Destroy(g);
  eng->Tick(1.0f / 60.0f);
  engine::Log::ClearCapture();
  return 0;
}
