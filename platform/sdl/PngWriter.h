#pragma once
#include <cstdint>
#include <string>

namespace quorbit {

// Writes 32-bit ARGB pixels as an 8-bit RGB PNG, uncompressed (stored blocks) for speed:
// screenshots are written often by scripts and the default encoder dominated a run's time.
bool WritePngRgb(const std::string& path, const uint32_t* argb, int width, int height, int pitchBytes,
                 std::string* error);

}  // namespace quorbit
