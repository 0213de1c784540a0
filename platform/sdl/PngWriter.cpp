#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace quorbit {

namespace {

void Put32(std::vector<unsigned char>& v, uint32_t x) {
  v.push_back(x >> 24);
  v.push_back(x >> 16);
  v.push_back(x >> 8);
  v.push_back(x);
}

void Chunk(std::vector<unsigned char>& out, const char* type, const unsigned char* data, size_t n) {
  Put32(out, static_cast<uint32_t>(n));
  size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (n) out.insert(out.end(), data, data + n);
  uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(4 + n));
  Put32(out, static_cast<uint32_t>(crc));
}

// One horizontal strip of the picture, compressed on its own: raw deflate blocks that the strip
// after it continues, so the strips joined are one zlib stream.
struct Strip {
  std::unique_ptr<unsigned char[]> z;
  size_t size = 0, used = 0;
  uLong adler = 1, crc = 0;
  size_t rawLen = 0;
  bool ok = false;
};

// Filter "up" (each byte minus the one above) turns flat areas and vertical gradients into runs
// of equal bytes, which the fastest deflate level packs well; it costs one subtraction a byte.
void CompressStrip(Strip& out, const uint32_t* argb, int width, int pitchBytes, int y0, int y1, bool last) {
  const size_t rowBytes = 1 + size_t(width) * 3;
  out.rawLen = rowBytes * size_t(y1 - y0);
  z_stream s{};
  if (deflateInit2(&s, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  out.size = deflateBound(&s, static_cast<uLong>(out.rawLen)) + 64;
  out.z.reset(new (std::nothrow) unsigned char[out.size]);
  if (!out.z) {
    deflateEnd(&s);
    return;
  }
  s.next_out = out.z.get();
  s.avail_out = static_cast<uInt>(out.size);
  auto pump = [&](int flush) {
    for (;;) {
      if (deflate(&s, flush) == Z_STREAM_ERROR) return false;
      if (s.avail_out != 0) return true;
      // Out of room (a bound that did not hold): twice the space, and on.
      const size_t used = out.size;
      std::unique_ptr<unsigned char[]> bigger(new (std::nothrow) unsigned char[used * 2]);
      if (!bigger) return false;
      std::memcpy(bigger.get(), out.z.get(), used);
      out.z = std::move(bigger);
      out.size = used * 2;
      s.next_out = out.z.get() + used;
      s.avail_out = static_cast<uInt>(out.size - used);
    }
  };
  std::vector<unsigned char> above(rowBytes, 0), row(rowBytes), filtered(rowBytes);
  auto rgbRow = [&](int y, unsigned char* dst) {
    const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(argb) +
                                                            size_t(y) * pitchBytes);
    for (int x = 0; x < width; ++x) {
      uint32_t p = src[x];
      dst[1 + 3 * x] = static_cast<unsigned char>(p >> 16);
      dst[2 + 3 * x] = static_cast<unsigned char>(p >> 8);
      dst[3 + 3 * x] = static_cast<unsigned char>(p);
    }
  };
  if (y0 > 0) rgbRow(y0 - 1, above.data());
  uLong adler = adler32(0L, Z_NULL, 0);
  bool ok = true;
  for (int y = y0; y < y1 && ok; ++y) {
    rgbRow(y, row.data());
    filtered[0] = 2;
    for (size_t i = 1; i < rowBytes; ++i) filtered[i] = static_cast<unsigned char>(row[i] - above[i]);
    std::swap(row, above);
    adler = adler32_z(adler, filtered.data(), rowBytes);
    s.next_in = filtered.data();
    s.avail_in = static_cast<uInt>(rowBytes);
    ok = pump(y + 1 < y1 ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH));
  }
  out.used = out.size - s.avail_out;
  deflateEnd(&s);
  out.adler = adler;
  out.crc = crc32_z(crc32(0L, Z_NULL, 0), out.z.get(), out.used);
  out.ok = ok;
}

}  // namespace

bool WritePngRgb(const std::string& path, const uint32_t* argb, int width, int height, int pitchBytes,
                 std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "empty frame";
    return false;
  }
  // The fastest deflate level, in strips compressed side by side and joined; their Adler-32 and
  // CRC are combined. Stored blocks were no faster in the end: writing 6 MB took longer than
  // compressing it to a tenth on a few threads.
  const size_t rowBytes = 1 + size_t(width) * 3;
  const size_t rawBytes = rowBytes * size_t(height);
  unsigned parts = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 8);
  parts = std::min<unsigned>(parts, static_cast<unsigned>(std::max<size_t>(1, rawBytes / (192u << 10))));
  parts = std::min<unsigned>(parts, static_cast<unsigned>(height));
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
    if (k > 0) adler = adler32_combine(adler, strips[k].adler, static_cast<z_off_t>(strips[k].rawLen));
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
  for (const Strip& s : strips) crc = crc32_combine(crc, s.crc, static_cast<z_off_t>(s.used));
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
