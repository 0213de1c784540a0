#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A sprite's RGBA pixels in a form that reads back in a fraction of a PNG's time: a small header
// and one byte-oriented pass (runs, a table of recent colours, small differences to the last
// pixel), with no entropy coding and no zlib. The asset generator writes one beside each sprite.
struct PixelFile {
  static std::vector<unsigned char> Encode(const unsigned char* rgba, int width, int height);
  // Reads the size from the header; false when `data` is not such a file or its size is absurd.
  static bool Size(const unsigned char* data, size_t n, int& width, int& height);
  // The byte order of the decoded pixels: as stored, or blue first (the software frame's order on
  // the machines we ship to), so no conversion follows.
  enum class Order { Rgba, Bgra };
  // Decodes into `out` (rows of width * 4 bytes, `pitch` apart); false on a cut or damaged file.
  // `opaque`, when given, tells whether every pixel's alpha is 255.
  static bool Decode(const unsigned char* data, size_t n, unsigned char* out, int pitch,
                     Order order = Order::Rgba, bool* opaque = nullptr);
};

}  // namespace engine
