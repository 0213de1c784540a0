#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/sdl/Cores.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorbit {

namespace {

// PNG integers are big-endian: 640 becomes 00 00 02 80.
void Put32(std::vector<unsigned char>& v, uint32_t x) {
  v.push_back(x >> 24);
  v.push_back(x >> 16);
  v.push_back(x >> 8);
  v.push_back(x);
}

void Chunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t n) {
  Put32(out, static_cast<uint32_t>(n));
  // The length field counts the data only, while the checksum covers type and data, so it starts
  // after the length.
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(4 + n));
  Put32(out, static_cast<uint32_t>(crc));
}

// One horizontal strip of the picture, compressed on its own: deflate blocks that the strip after
// it continues, so the strips joined are one zlib stream.
struct Strip {
  std::unique_ptr<unsigned char[]> z;
  size_t used = 0;
  uLong adler = 1, crc = 0;
  size_t rawLen = 0;
  bool ok = false;
};

// Deflate with the fixed codes, written by hand for speed: after the "up" filter (each byte minus
// the one above) a screen is mostly runs of one byte (flat areas) or of one pixel (gradients),
// so matches are sought at a distance of one byte and of one pixel only. About half the time of
// zlib's fastest level, for files a quarter larger.
class FixedDeflate {
 public:
  explicit FixedDeflate(unsigned char* out) : mOut(out) {}

  void Begin(bool last) {
    mLast = last;
    Bits(last ? 1 : 0, 1);
    Bits(1, 2);  // fixed codes
  }
  // Codes in[from, to); matches may look back to in[first] but reach no further than `to`.
  void Data(const unsigned char* in, size_t first, size_t from, size_t to) {
    size_t i = from;
    while (i < to) {
      size_t run = 0;
      int dist = 0;
      if (i >= first + 1) {
        run = Run(in, i, to, 1);
        dist = 1;
      }
      if (run < 3 && i >= first + 3) {
        run = Run(in, i, to, 3);
        dist = 3;
      }
      if (run >= 3) {
        const Code& c = Lengths().at[run];
        Bits(c.bits, c.n);
        Bits(dist == 1 ? 0 : Reverse(2, 5), 5);
        i += run;
      } else {
        Literal(in[i++]);
      }
    }
  }
  void End() {
    Bits(0, 7);  // end of block
    if (!mLast) {
      // An empty stored block brings the stream to a byte boundary, where the next strip starts.
      Bits(0, 3);
      Align();
      Bits(0, 16);
      Bits(0xffff, 16);
    }
    Align();
    Flush();
  }
  size_t Size() const { return mUsed; }

 private:
  struct Code {
    uint32_t bits = 0;
    int n = 0;
  };
  struct LengthCodes {
    Code at[259];
    LengthCodes() {
      static const int base[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                   31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
      static const int extra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
      for (int k = 0; k < 29; ++k) {
        const int sym = 257 + k, top = k + 1 < 29 ? base[k + 1] : 259;
        const Code c = SymbolCode(sym);
        for (int len = base[k]; len < top && len <= 258; ++len)
          at[len] = {c.bits | static_cast<uint32_t>(len - base[k]) << c.n, c.n + extra[k]};
      }
    }
  };
  static const LengthCodes& Lengths() {
    static const LengthCodes table;
    return table;
  }
  static uint32_t Reverse(uint32_t code, int n) {
    uint32_t r = 0;
    for (int i = 0; i < n; ++i) r |= ((code >> i) & 1u) << (n - 1 - i);
    return r;
  }
  static Code SymbolCode(int sym) {
    if (sym < 144) return {Reverse(0x30 + sym, 8), 8};
    if (sym < 256) return {Reverse(0x190 + sym - 144, 9), 9};
    if (sym < 280) return {Reverse(sym - 256, 7), 7};
    return {Reverse(0xc0 + sym - 280, 8), 8};
  }
  // How many bytes from `i` on repeat the ones `dist` before them, eight at a time.
  static size_t Run(const unsigned char* in, size_t i, size_t n, size_t dist) {
    const size_t most = std::min<size_t>(258, n - i);
    size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; k + 8 <= most; k += 8) {
        uint64_t a, b;
        std::memcpy(&a, in + i + k, 8);
        std::memcpy(&b, in + i + k - dist, 8);
        if (a != b) return k + static_cast<size_t>(std::countr_zero(a ^ b) / 8);
      }
    }
    while (k < most && in[i + k] == in[i + k - dist]) ++k;
    return k;
  }
  void Literal(unsigned char b) {
    static const struct Table {
      Code at[256];
      Table() {
        for (int v = 0; v < 256; ++v) at[v] = SymbolCode(v);
      }
    } literals;
    Bits(literals.at[b].bits, literals.at[b].n);
  }
  void Bits(uint32_t bits, int n) {
    mAcc |= static_cast<uint64_t>(bits) << mCount;
    mCount += n;
    if (mCount >= 32) {
      for (int k = 0; k < 4; ++k) mOut[mUsed++] = static_cast<unsigned char>(mAcc >> (8 * k));
      mAcc >>= 32;
      mCount -= 32;
    }
  }
  void Align() {
    if (mCount % 8) Bits(0, 8 - mCount % 8);
  }
  void Flush() {
    while (mCount > 0) {
      mOut[mUsed++] = static_cast<unsigned char>(mAcc);
      mAcc >>= 8;
      mCount -= 8;
    }
    mCount = 0;
  }

  unsigned char* mOut;
  bool mLast = false;
  size_t mUsed = 0;
  uint64_t mAcc = 0;
  int mCount = 0;
};

// zlib's Adler-32, sixteen bytes at a time where the machine has SSE2 (zlib's own goes byte by
// byte: a fifth of a screenshot's time).
uint32_t Adler32(uint32_t adler, const unsigned char* p, size_t n) {
  constexpr uint32_t kMod = 65521;
  constexpr size_t kMost = 5552;  // bytes before the sums must be reduced
  uint32_t a = adler & 0xffff, b = adler >> 16;
  while (n > 0) {
    size_t k = std::min(n, kMost);
    n -= k;
#if defined(__SSE2__)
    const size_t blocks = k / 16;
    if (blocks > 0) {
      const __m128i zero = _mm_setzero_si128();
      const __m128i w1 = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9),
                    w2 = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
      __m128i s1 = zero, s2 = zero, before = zero;  // byte sums; weighted sums; s1 before each block
      for (size_t i = 0; i < blocks; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        before = _mm_add_epi32(before, s1);
        s1 = _mm_add_epi32(s1, _mm_sad_epu8(v, zero));
        s2 = _mm_add_epi32(s2, _mm_add_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(v, zero), w1),
                                             _mm_madd_epi16(_mm_unpackhi_epi8(v, zero), w2)));
      }
      s2 = _mm_add_epi32(s2, _mm_slli_epi32(before, 4));
      alignas(16) uint32_t l1[4], l2[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(l1), s1);
      _mm_store_si128(reinterpret_cast<__m128i*>(l2), s2);
      b += static_cast<uint32_t>(16 * blocks % kMod) * a % kMod;
      b += (l2[0] + l2[1]) % kMod + (l2[2] + l2[3]) % kMod;
      a += l1[0] + l1[2];
      p += 16 * blocks;
      k -= 16 * blocks;
    }
#endif
    for (; k > 0; --k) {
      a += *p++;
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return b << 16 | a;
}

void CompressStrip(Strip& out, const uint32_t* argb, int width, int pitchBytes, int y0, int y1, bool last) {
  const size_t rowBytes = 1 + size_t(width) * 3;
  out.rawLen = rowBytes * size_t(y1 - y0);
  // A few rows at a time, so that they are still in the cache when summed and coded, and little
  // memory is taken: matches look back three bytes at most, which are kept in front of the rows.
  constexpr int kRowsAtATime = 16;
  constexpr size_t kKept = 8;
  std::vector<unsigned char> buf(kKept + rowBytes * kRowsAtATime + 1);
  // At most nine bits a byte, and the block's frame; only what is written is touched.
  out.z.reset(new (std::nothrow) unsigned char[out.rawLen + out.rawLen / 8 + 64]);
  if (!out.z) return;
  FixedDeflate d(out.z.get());
  d.Begin(last);
  uLong adler = adler32(0L, Z_NULL, 0);
  size_t first = kKept;
  for (int c0 = y0; c0 < y1; c0 += kRowsAtATime) {
    const int c1 = std::min(y1, c0 + kRowsAtATime);
    // Each byte minus the one above it, straight from the two rows of the frame.
    for (int y = c0; y < c1; ++y) {
      const auto* cur = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(argb) +
                                                          size_t(y) * pitchBytes);
      const auto* up =
          y > 0 ? reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(cur) - pitchBytes)
                : nullptr;
      unsigned char* f = buf.data() + kKept + rowBytes * size_t(y - c0);
      f[0] = 2;
      for (int x = 0; x < width; ++x) {
        const uint32_t p = cur[x], q = up ? up[x] : 0;
        // The four bytes less the ones above, each on its own (no borrow across bytes); stored as
        // R, G, B and one byte the next pixel writes over (the buffer has room for the last).
        const uint32_t d = ((p | 0x80808080u) - (q & 0x7f7f7f7fu)) ^ ((p ^ ~q) & 0x80808080u);
        if constexpr (std::endian::native == std::endian::little) {
          const uint32_t rgbx = __builtin_bswap32(d) >> 8;  // in memory: R, G, B, 0
          std::memcpy(f + 1 + 3 * x, &rgbx, 4);
        } else {
          const unsigned char rgbx[4] = {static_cast<unsigned char>(d >> 16),
                                         static_cast<unsigned char>(d >> 8), static_cast<unsigned char>(d),
                                         0};
          std::memcpy(f + 1 + 3 * x, rgbx, 4);
        }
      }
    }
    const size_t to = kKept + rowBytes * size_t(c1 - c0);
    adler = Adler32(adler, buf.data() + kKept, to - kKept);
    d.Data(buf.data(), first, kKept, to);
    // The last bytes stay in front for the next rows' matches.
    std::memmove(buf.data(), buf.data() + to - kKept, kKept);
    first = to - kKept >= first ? 0 : first - (to - kKept);
  }
  d.End();
  out.adler = adler;
  out.used = d.Size();
  out.crc = crc32_z(crc32(0L, Z_NULL, 0), out.z.get(), out.used);
  out.ok = true;
}

}  // namespace

bool WritePngRgb(const std::string& path, const uint32_t* argb, int width, int height, int pitchBytes,
                 std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "empty frame";
    return false;
  }
  // Strips compressed side by side and joined; their Adler-32 and CRC are combined. Stored
  // blocks were slower in the end: writing 6 MB took longer than compressing it to a tenth.
  const size_t rowBytes = 1 + size_t(width) * 3;
  const size_t rawBytes = rowBytes * size_t(height);
  unsigned parts = std::clamp<unsigned>(UsableCores(), 1, 12);
  parts = std::min<unsigned>(parts, static_cast<unsigned>(std::max<size_t>(1, rawBytes / (192u << 10))));
  parts = std::min<unsigned>(parts, static_cast<unsigned>(height));
#ifdef __EMSCRIPTEN__
  // No threads there, and its zlib was built with another width of z_off_t than its header
  // says, so the combine calls would not even link: one strip, checksummed whole.
  parts = 1;
#endif
  std::vector<Strip> strips(parts);
  auto work = [&](unsigned k) {
    const int y0 = static_cast<int>(int64_t(height) * k / parts),
              y1 = static_cast<int>(int64_t(height) * (k + 1) / parts);
    CompressStrip(strips[k], argb, width, pitchBytes, y0, y1, k + 1 == parts);
  };
  {
    std::vector<std::thread> pool;
    unsigned k = 1;
    try {
      for (; k < parts; ++k) pool.emplace_back(work, k);
    } catch (const std::system_error&) {
      // No threads to be had: this one does the rest.
    }
    for (unsigned rest = k; rest < parts; ++rest) work(rest);
    work(0);
    for (auto& t : pool) t.join();
  }
  size_t zBytes = 2 + 4;
  uLong adler = strips[0].adler;
  for (unsigned k = 0; k < parts; ++k) {
    if (!strips[k].ok) {
      if (error) *error = "no memory for the frame";
      return false;
    }
    zBytes += strips[k].used;
#ifndef __EMSCRIPTEN__
    if (k > 0) adler = adler32_combine(adler, strips[k].adler, static_cast<z_off_t>(strips[k].rawLen));
#endif
  }
  const unsigned char zHead[2] = {0x78, 0x01};  // deflate, 32 KiB window, fastest; a multiple of 31
  const unsigned char zTail[4] = {static_cast<unsigned char>(adler >> 24),
                                  static_cast<unsigned char>(adler >> 16),
                                  static_cast<unsigned char>(adler >> 8), static_cast<unsigned char>(adler)};
  std::vector<unsigned char> head = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, standard filters, no interlace
  Chunk(head, "IHDR", ihdr.data(), ihdr.size());
  // The image data is written from where the strips lie; only its chunk frame is built here.
  Put32(head, static_cast<uint32_t>(zBytes));
  head.insert(head.end(), {'I', 'D', 'A', 'T'});
  uLong crc = crc32(0L, head.data() + head.size() - 4, 4);
  crc = crc32_z(crc, zHead, 2);
#ifdef __EMSCRIPTEN__
  for (const Strip& s : strips) crc = crc32_z(crc, s.z.get(), s.used);
#else
  for (const Strip& s : strips) crc = crc32_combine(crc, s.crc, static_cast<z_off_t>(s.used));
#endif
  crc = crc32_z(crc, zTail, 4);
  std::vector<unsigned char> foot;
  Put32(foot, static_cast<uint32_t>(crc));
  Chunk(foot, "IEND", nullptr, 0);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() && std::fwrite(zHead, 1, 2, f) == 2;
  for (const Strip& s : strips) ok = ok && std::fwrite(s.z.get(), 1, s.used, f) == s.used;
  ok = ok && std::fwrite(zTail, 1, 4, f) == 4 && std::fwrite(foot.data(), 1, foot.size(), f) == foot.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace quorbit
