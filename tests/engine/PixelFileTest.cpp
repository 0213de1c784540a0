#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/PixelFile.h"

namespace {

using Paint = std::function<uint32_t(int x, int y)>;  // RGBA, red in the low byte

std::vector<unsigned char> Picture(int w, int h, const Paint& paint) {
  std::vector<unsigned char> px(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t c = paint(x, y);
      for (int k = 0; k < 4; ++k) px[(size_t(y) * w + x) * 4 + k] = static_cast<unsigned char>(c >> (8 * k));
    }
  return px;
}

uint32_t Hash(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

struct PictureCase {
  const char* what;
  int w, h;
  Paint paint;
};

// Every kind of picture the generator draws comes back byte for byte, into rows wider than it.
TEST(PixelFileTest, PicturesComeBackExactly) {
  const PictureCase cases[] = {
      {"one pixel", 1, 1, [](int, int) { return 0x80402010u; }},
      {"clear, then runs longer than one op holds", 300, 3,
       [](int x, int) { return x < 200 ? 0u : 0xff0000ffu; }},
      {"a vertical gradient (small steps)", 40, 256,
       [](int, int y) { return 0xff000000u | uint32_t(y) << 8 | 0x30u; }},
      {"a steep gradient (medium steps)", 64, 8,
       [](int x, int) { return 0xff000000u | uint32_t(x * 4) << 16 | uint32_t(x * 3); }},
      {"alpha that changes every pixel (soft edges)", 17, 19,
       [](int x, int y) { return uint32_t((x * 13 + y * 7) % 256) << 24 | 0x00c08040u; }},
      {"noise in every channel", 97, 61, [](int x, int y) { return Hash(x, y); }},
      {"opaque noise", 33, 21, [](int x, int y) { return Hash(x, y) | 0xff000000u; }},
      {"a few colours coming back (the colour table)", 50, 50,
       [](int x, int y) {
         return (x + y) % 3 == 0 ? 0xff112233u : (x * y) % 5 == 0 ? 0x80ffeeddu : 0xff000000u;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<unsigned char> px = Picture(c.w, c.h, c.paint);
    const std::vector<unsigned char> file = engine::PixelFile::Encode(px.data(), c.w, c.h);
    int w = 0, h = 0;
    ASSERT_TRUE(engine::PixelFile::Size(file.data(), file.size(), w, h));
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
    const int pitch = c.w * 4 + 12;
    std::vector<unsigned char> out(size_t(pitch) * c.h, 0xee);
    ASSERT_TRUE(engine::PixelFile::Decode(file.data(), file.size(), out.data(), pitch));
    int wrong = 0;
    for (int y = 0; y < c.h; ++y) {
      for (int i = 0; i < c.w * 4; ++i) wrong += out[size_t(y) * pitch + i] != px[(size_t(y) * c.w) * 4 + i];
      for (int i = c.w * 4; i < pitch; ++i) wrong += out[size_t(y) * pitch + i] != 0xee;  // padding untouched
    }
    EXPECT_EQ(wrong, 0);
    // Blue first, as the software frame wants it, and whether any pixel lets the background show.
    bool opaque = false, wantOpaque = true;
    ASSERT_TRUE(engine::PixelFile::Decode(file.data(), file.size(), out.data(), pitch,
                                          engine::PixelFile::Order::Bgra, &opaque));
    wrong = 0;
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const unsigned char* want = &px[(size_t(y) * c.w + x) * 4];
        const unsigned char* got = &out[size_t(y) * pitch + 4 * x];
        wrong += got[0] != want[2] || got[1] != want[1] || got[2] != want[0] || got[3] != want[3];
        wantOpaque = wantOpaque && want[3] == 255;
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(opaque, wantOpaque);
  }
}

// A flat or gently shaded sprite takes a small part of its raw size.
TEST(PixelFileTest, FlatAndShadedPicturesAreSmall) {
  const int w = 540, h = 960;
  const std::vector<unsigned char> px = Picture(w, h, [](int x, int y) {
    return 0xff000000u | uint32_t(60 + y / 8) << 16 | uint32_t(x / 90 * 20) << 8 | 0x40u;
  });
  EXPECT_LT(engine::PixelFile::Encode(px.data(), w, h).size(), px.size() / 20);
}

// A cut, foreign or damaged file is refused, never read past its end.
TEST(PixelFileTest, CutOrForeignFilesAreRefused) {
  const std::vector<unsigned char> px = Picture(31, 17, [](int x, int y) { return Hash(x, y); });
  const std::vector<unsigned char> file = engine::PixelFile::Encode(px.data(), 31, 17);
  std::vector<unsigned char> out(31 * 17 * 4);
  int w = 0, h = 0;
  for (size_t cut : {size_t(0), size_t(5), size_t(12), size_t(13), file.size() / 2, file.size() - 1}) {
    SCOPED_TRACE(cut);
    std::vector<unsigned char> part(file.begin(), file.begin() + static_cast<long>(cut));
    EXPECT_FALSE(engine::PixelFile::Decode(part.data(), part.size(), out.data(), 31 * 4));
  }
  std::vector<unsigned char> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A,
                                    0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  EXPECT_FALSE(engine::PixelFile::Size(png.data(), png.size(), w, h));
  std::vector<unsigned char> huge = file;
  huge[7] = 0x7f;  // a width of about two thousand million
  EXPECT_FALSE(engine::PixelFile::Size(huge.data(), huge.size(), w, h));
}

}  // namespace
