#include "engine/PixelFile.h"

#include <cstring>

namespace engine {

namespace {

constexpr unsigned char kMagic[4] = {'Q', 'P', 'X', '1'};
constexpr size_t kHeader = 12;
constexpr int kMaxSide = 16384;

// Op codes, by their top bits; 0xfe and 0xff take the values that do not fit.
constexpr unsigned char kIndex = 0x00, kDiff = 0x40, kLuma = 0x80, kRun = 0xc0, kRgb = 0xfe, kRgba = 0xff;

struct Px {
  unsigned char r, g, b, a;
  bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline unsigned Slot(const Px& p) {
  return (p.r * 3u + p.g * 5u + p.b * 7u + p.a * 11u) & 63u;
}

void Put32(std::vector<unsigned char>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<unsigned char>(x >> (8 * i)));
}
uint32_t Get32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

std::vector<unsigned char> PixelFile::Encode(const unsigned char* rgba, int width, int height) {
  std::vector<unsigned char> out(kMagic, kMagic + 4);
  Put32(out, static_cast<uint32_t>(width));
  Put32(out, static_cast<uint32_t>(height));
  out.reserve(kHeader + size_t(width) * height * 2);
  Px seen[64] = {};
  Px last{0, 0, 0, 255};
  int run = 0;
  const size_t count = size_t(width) * height;
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* s = rgba + 4 * i;
    Px p{s[0], s[1], s[2], s[3]};
    if (p == last) {
      if (++run == 62) {
        out.push_back(static_cast<unsigned char>(kRun | (run - 1)));
        run = 0;
      }
      continue;
    }
    if (run > 0) {
      out.push_back(static_cast<unsigned char>(kRun | (run - 1)));
      run = 0;
    }
    const unsigned slot = Slot(p);
    if (seen[slot] == p) {
      out.push_back(static_cast<unsigned char>(kIndex | slot));
    } else {
      seen[slot] = p;
      if (p.a == last.a) {
        const int dr = static_cast<signed char>(p.r - last.r), dg = static_cast<signed char>(p.g - last.g),
                  db = static_cast<signed char>(p.b - last.b);
        const int rg = dr - dg, bg = db - dg;
        if (dr >= -2 && dr <= 1 && dg >= -2 && dg <= 1 && db >= -2 && db <= 1) {
          out.push_back(static_cast<unsigned char>(kDiff | (dr + 2) << 4 | (dg + 2) << 2 | (db + 2)));
        } else if (dg >= -32 && dg <= 31 && rg >= -8 && rg <= 7 && bg >= -8 && bg <= 7) {
          out.push_back(static_cast<unsigned char>(kLuma | (dg + 32)));
          out.push_back(static_cast<unsigned char>((rg + 8) << 4 | (bg + 8)));
        } else {
          out.insert(out.end(), {kRgb, p.r, p.g, p.b});
        }
      } else {
        out.insert(out.end(), {kRgba, p.r, p.g, p.b, p.a});
      }
    }
    last = p;
  }
  if (run > 0) out.push_back(static_cast<unsigned char>(kRun | (run - 1)));
  return out;
}

bool PixelFile::Size(const unsigned char* data, size_t n, int& width, int& height) {
  if (n < kHeader || std::memcmp(data, kMagic, 4) != 0) return false;
  const uint32_t w = Get32(data + 4), h = Get32(data + 8);
  if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

bool PixelFile::Decode(const unsigned char* data, size_t n, unsigned char* out, int pitch, Order order,
                       bool* opaque) {
  int width = 0, height = 0;
  if (!Size(data, n, width, height)) return false;
  const unsigned char* in = data + kHeader;
  const unsigned char* end = data + n;
  const bool bgra = order == Order::Bgra;
  Px seen[64] = {};
  Px p{0, 0, 0, 255};
  unsigned alphas = 255;
  int x = 0, y = 0;
  unsigned char* row = out;
  // Each op gives one colour for one pixel or a run of them; a run is written as one fill, which
  // is most of a background or a clear margin.
  auto emit = [&](int count) {
    const unsigned char bytes[4] = {bgra ? p.b : p.r, p.g, bgra ? p.r : p.b, p.a};
    uint32_t packed;
    std::memcpy(&packed, bytes, 4);
    alphas &= p.a;
    while (count > 0 && y < height) {
      const int k = count < width - x ? count : width - x;
      unsigned char* d = row + 4 * size_t(x);
      for (int i = 0; i < k; ++i) std::memcpy(d + 4 * i, &packed, 4);
      x += k;
      count -= k;
      if (x == width) {
        x = 0;
        if (++y < height) row = out + size_t(y) * pitch;
      }
    }
  };
  while (y < height) {
    if (in >= end) return false;
    const unsigned char op = *in++;
    int count = 1;
    if (op == kRgb) {
      if (end - in < 3) return false;
      p.r = in[0], p.g = in[1], p.b = in[2];
      in += 3;
    } else if (op == kRgba) {
      if (end - in < 4) return false;
      p.r = in[0], p.g = in[1], p.b = in[2], p.a = in[3];
      in += 4;
    } else {
      switch (op & 0xc0) {
        case kIndex:
          p = seen[op & 63];
          break;
        case kDiff:
          p.r = static_cast<unsigned char>(p.r + ((op >> 4) & 3) - 2);
          p.g = static_cast<unsigned char>(p.g + ((op >> 2) & 3) - 2);
          p.b = static_cast<unsigned char>(p.b + (op & 3) - 2);
          break;
        case kLuma: {
          if (in >= end) return false;
          const int dg = (op & 63) - 32, next = *in++;
          p.r = static_cast<unsigned char>(p.r + dg + (next >> 4) - 8);
          p.g = static_cast<unsigned char>(p.g + dg);
          p.b = static_cast<unsigned char>(p.b + dg + (next & 15) - 8);
          break;
        }
        default:  // kRun: the last pixel again, 1 to 63 times
          count = (op & 63) + 1;
          break;
      }
    }
    seen[Slot(p)] = p;
    emit(count);
  }
  if (opaque) *opaque = alphas == 255;
  return true;
}

}  // namespace engine
