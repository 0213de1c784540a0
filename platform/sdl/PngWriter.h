#pragma once
#include <cstdint>
#include <string>

namespace quorbit {

// Writes 32-bit ARGB pixels as an 8-bit RGB PNG, compressed fast (deflate with fixed codes, in
// strips on several threads): scripts write screenshots often, and the file size was the cost.
bool WritePngRgb(const std::string& path, const uint32_t* argb, int width, int height, int pitchBytes,
                 std::string* error);

}  // namespace quorbit
