#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

// Nothing the game stores or ships nests deeper than a handful of levels. Deeper text is refused
// while it is read: the writer, comparisons and copies of nlohmann::json recurse, so a value of
// tens of thousands of levels would overflow the stack wherever it is later dumped or compared.
constexpr int kMaxJsonDepth = 64;

enum class JsonRead { Ok, NotJson, TooDeep };

// Parses stored or outside text. `out` is set only on Ok; nothing deeper than maxDepth is built.
JsonRead ParseBoundedJson(const std::string& text, nlohmann::json& out, int maxDepth = kMaxJsonDepth);

}  // namespace engine
