// Arbitrary bytes as a sprite's pixel file, read as the game reads one beside a PNG: a file that
// is refused writes nothing past its picture, and a picture that is read is coded again and read
// back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/PixelFile.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz_pixel_file: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int w = 0, h = 0;
  if (!engine::PixelFile::Size(data, size, w, h)) return 0;
  // A large picture from a small file is refused by its first missing op; keep runs quick.
  if (size_t(w) * size_t(h) > (size_t(1) << 22)) return 0;
  const int pitch = w * 4 + 4;
  std::vector<unsigned char> out(size_t(pitch) * h + 16, 0xa5);
  const bool ok = engine::PixelFile::Decode(data, size, out.data(), pitch);
  for (int y = 0; y < h; ++y)
    for (int i = w * 4; i < pitch; ++i) Check(out[size_t(y) * pitch + i] == 0xa5, "wrote past a row");
  for (size_t i = size_t(pitch) * h; i < out.size(); ++i) Check(out[i] == 0xa5, "wrote past the picture");
  if (!ok) return 0;
  std::vector<unsigned char> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y) std::memcpy(&px[size_t(y) * w * 4], &out[size_t(y) * pitch], size_t(w) * 4);
  const std::vector<unsigned char> again = engine::PixelFile::Encode(px.data(), w, h);
  std::vector<unsigned char> back(px.size());
  Check(engine::PixelFile::Decode(again.data(), again.size(), back.data(), w * 4), "its own coding refused");
  Check(back == px, "its own coding changed the picture");
  return 0;
}
