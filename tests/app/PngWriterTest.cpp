#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sdl/PngWriter.h"
#include "tests/common/TestAssets.h"

namespace {

// Pixels that no run-length trick or lucky guess reproduces: every channel of every pixel differs.
uint32_t Noise(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return 0xff000000u | (h & 0xffffffu);
}

struct PngCase {
  const char* what;
  int w, h;
  int padPixels;  // extra pixels at the end of each source row
};

// A game-like frame: a vertical gradient, flat tiles, a few noisy spots where strips meet.
uint32_t Scene(int x, int y) {
  if ((x / 90 + y / 90) % 3 == 0) return 0xff000000u | (static_cast<uint32_t>(y / 8 % 256) << 8) | 0x20u;
  if (y % 479 < 3) return Noise(x, y);
  return 0xff000000u | (static_cast<uint32_t>(40 + y / 12) << 16) | (static_cast<uint32_t>(x % 200) << 8) |
         0x90u;
}

// Whether zlib inflates the file's image data whole, its Adler-32 included (a PNG reader may not
// look at it).
bool StreamChecksOut(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<unsigned char> z;
  for (size_t i = 8; i + 12 <= d.size();) {
    const size_t n = size_t(d[i]) << 24 | size_t(d[i + 1]) << 16 | size_t(d[i + 2]) << 8 | d[i + 3];
    if (i + 12 + n > d.size()) return false;
    if (std::memcmp(&d[i + 4], "IDAT", 4) == 0) z.insert(z.end(), d.begin() + i + 8, d.begin() + i + 8 + n);
    i += 12 + n;
  }
  z_stream s{};
  if (inflateInit(&s) != Z_OK) return false;
  std::vector<unsigned char> out(1 << 16);
  s.next_in = z.data();
  s.avail_in = static_cast<uInt>(z.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    s.next_out = out.data();
    s.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&s, Z_NO_FLUSH);
  }
  inflateEnd(&s);
  return rc == Z_STREAM_END;
}

// Reads `file` back as ARGB and counts the pixels that differ from `want`.
int WrongPixels(const std::string& file, const std::vector<uint32_t>& want, int w, int h, int stride) {
  SDL_Surface* raw = IMG_Load(file.c_str());
  EXPECT_NE(raw, nullptr) << IMG_GetError();
  if (!raw) return -1;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s || s->w != w || s->h != h) {
    ADD_FAILURE() << "the picture came back at another size";
    if (s) SDL_FreeSurface(s);
    return -1;
  }
  int wrong = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x] !=
          want[size_t(y) * stride + x])
        ++wrong;
  SDL_FreeSurface(s);
  return wrong;
}

// A screenshot of a real screen is mostly flat colour and gradients: it is written compressed,
// in parts that join into one valid stream, and still decodes to every pixel.
TEST(PngWriterTest, GameLikeFramesAreWrittenCompressedAndDecodeExactly) {
  const PngCase cases[] = {
      {"a small frame, written in one part", 120, 90, 0},
      {"a portrait frame, written in parts", 540, 960, 0},
      {"a full portrait frame with padded rows", 1080, 1920, 3},
  };
  TempAssets dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int stride = c.w + c.padPixels;
    std::vector<uint32_t> px(size_t(stride) * c.h, 0xdeadbeefu);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) px[size_t(y) * stride + x] = Scene(x, y);
    const std::string file = dir.Path() + "/scene.png";
    std::string err;
    ASSERT_TRUE(quorbit::WritePngRgb(file, px.data(), c.w, c.h, stride * 4, &err)) << err;
    const double rawBytes = 3.0 * c.w * c.h;
    EXPECT_LT(static_cast<double>(std::filesystem::file_size(file)), rawBytes / 4)
        << "a frame of flat colour and gradients is barely compressed";
    EXPECT_EQ(WrongPixels(file, px, c.w, c.h, stride), 0);
  }
}

// Decoding a written frame gives back every pixel of it.
TEST(PngWriterTest, WrittenFramesDecodeBackToTheSamePixels) {
  const PngCase cases[] = {
      {"one pixel", 1, 1, 0},
      {"exactly one full stored block (85 x 771 bytes)", 28, 771, 0},
      {"exactly two full stored blocks", 28, 1542, 0},
      {"many blocks, rows split across blocks", 301, 250, 0},
      {"source rows longer than the picture", 97, 64, 5},
      {"a column one pixel wide, its last row coded alone", 1, 1009, 0},
      {"a full portrait frame", 1080, 1920, 0},
  };
  TempAssets dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int stride = c.w + c.padPixels;
    std::vector<uint32_t> px(size_t(stride) * c.h, 0xdeadbeefu);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) px[size_t(y) * stride + x] = Noise(x, y);
    const std::string file = dir.Path() + "/shot.png";
    std::string err;
    ASSERT_TRUE(quorbit::WritePngRgb(file, px.data(), c.w, c.h, stride * 4, &err)) << err;
    EXPECT_TRUE(StreamChecksOut(file)) << "zlib refuses the image data or its checksum";
    SDL_Surface* raw = IMG_Load(file.c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, c.w);
    ASSERT_EQ(s->h, c.h);
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        uint32_t got =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch)[x];
        if (got != px[size_t(y) * stride + x] && wrong++ == 0) {
          firstX = x;
          firstY = y;
        }
      }
    SDL_FreeSurface(s);
    EXPECT_EQ(wrong, 0) << "first wrong pixel at (" << firstX << ", " << firstY << ")";
  }
}

}  // namespace
