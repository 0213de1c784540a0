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

bool PixelFile::Decode(const unsigned char* data, size_t n, unsigned char* out, int pitch) {
  int width = 0, height = 0;
  if (!Size(data, n, width, height)) return false;
  const unsigned char* in = data + kHeader;
  const unsigned char* end = data + n;
  Px seen[64] = {};
  Px p{0, 0, 0, 255};
  int run = 0;
  for (int y = 0; y < height; ++y) {
    unsigned char* row = out + size_t(y) * pitch;
    for (int x = 0; x < width; ++x) {
      if (run > 0) {
        --run;
      } else {
        if (in >= end) return false;
        const unsigned char op = *in++;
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
            default:  // kRun: this pixel and `run` more repeat the last one
              run = op & 63;
              break;
          }
        }
        seen[Slot(p)] = p;
      }
      unsigned char* d = row + 4 * x;
      d[0] = p.r, d[1] = p.g, d[2] = p.b, d[3] = p.a;
    }
  }
  return true;
}

}  // namespace engine
