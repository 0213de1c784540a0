#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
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

}  // namespace

bool WritePngRgb(const std::string& path, const uint32_t* argb, int width, int height, int pitchBytes,
                 std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "empty frame";
    return false;
  }
  // Stored (uncompressed) deflate blocks: a screenshot is written in a few milliseconds, where
  // even the fastest compression level took most of the time. Rows use filter type 0. The rows,
  // their Adler-32 and the chunk's CRC are made in parallel parts and combined.
  const size_t rowBytes = 1 + size_t(width) * 3;
  const size_t rawBytes = rowBytes * size_t(height);
  constexpr size_t kBlock = 65535;
  const size_t blocks = (rawBytes + kBlock - 1) / kBlock;
  const size_t zBytes = 2 + blocks * 5 + rawBytes + 4;
  std::unique_ptr<unsigned char[]> z(new (std::nothrow) unsigned char[zBytes]);
  if (!z) {
    if (error) *error = "no memory for the frame";
    return false;
  }
  // Raw byte i lies after the zlib header and the headers of its block and those before it.
  auto zAt = [&](size_t i) { return z.get() + 2 + 5 * (i / kBlock + 1) + i; };
  z[0] = 0x78;  // deflate, 32 KiB window
  z[1] = 0x01;  // no dictionary, fastest; 0x7801 is a multiple of 31
  for (size_t b = 0; b < blocks; ++b) {
    unsigned char* h = z.get() + 2 + b * (kBlock + 5);
    const size_t n = b + 1 < blocks ? kBlock : rawBytes - b * kBlock;
    h[0] = b + 1 == blocks ? 1 : 0;
    h[1] = static_cast<unsigned char>(n);
    h[2] = static_cast<unsigned char>(n >> 8);
    h[3] = static_cast<unsigned char>(~n);
    h[4] = static_cast<unsigned char>(~n >> 8);
  }

  unsigned parts = std::clamp<unsigned>(std::thread::hardware_concurrency(), 1, 4);
  if (rawBytes < (1u << 20)) parts = 1;
#ifdef __EMSCRIPTEN__
  // No threads there, and its zlib was built with another width of z_off_t than its header
  // says, so the combine calls would not even link: one part, checksummed whole.
  parts = 1;
#endif
  std::vector<uLong> adlers(parts), crcs(parts);
  std::vector<size_t> rawLens(parts), zLens(parts);
  auto rowsPart = [&](unsigned k) {
    const int y0 = static_cast<int>(int64_t(height) * k / parts),
              y1 = static_cast<int>(int64_t(height) * (k + 1) / parts);
    std::vector<unsigned char> row(rowBytes);
    uLong adler = adler32(0L, Z_NULL, 0);
    for (int y = y0; y < y1; ++y) {
      const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(argb) +
                                                              size_t(y) * pitchBytes);
      unsigned char* dst = row.data();
      dst[0] = 0;
      for (int x = 0; x < width; ++x) {
        uint32_t p = src[x];
        dst[1 + 3 * x] = static_cast<unsigned char>(p >> 16);
        dst[2 + 3 * x] = static_cast<unsigned char>(p >> 8);
        dst[3 + 3 * x] = static_cast<unsigned char>(p);
      }
      adler = adler32_z(adler, dst, rowBytes);
      // The row, split where a block header interrupts it.
      for (size_t done = 0, i = rowBytes * size_t(y); done < rowBytes;) {
        const size_t n = std::min(rowBytes - done, kBlock - i % kBlock);
        std::memcpy(zAt(i), dst + done, n);
        done += n;
        i += n;
      }
    }
    adlers[k] = adler;
    rawLens[k] = rowBytes * size_t(y1 - y0);
  };
  auto crcPart = [&](unsigned k) {
    const size_t from = zBytes * k / parts, to = zBytes * (k + 1) / parts;
    crcs[k] = crc32_z(crc32(0L, Z_NULL, 0), z.get() + from, to - from - (k + 1 == parts ? 4 : 0));
    zLens[k] = to - from - (k + 1 == parts ? 4 : 0);
  };
  auto inParts = [&](const std::function<void(unsigned)>& fn) {
    std::vector<std::thread> pool;
    unsigned k = 1;
    try {
      for (; k < parts; ++k) pool.emplace_back(fn, k);
    } catch (const std::system_error&) {
      // No threads to be had: this one does the rest.
    }
    for (unsigned rest = k; rest < parts; ++rest) fn(rest);
    fn(0);
    for (auto& t : pool) t.join();
  };
  inParts(rowsPart);
  uLong adler = adlers[0];
#ifndef __EMSCRIPTEN__
  for (unsigned k = 1; k < parts; ++k)
    adler = adler32_combine(adler, adlers[k], static_cast<z_off_t>(rawLens[k]));
#endif
  unsigned char* tail = z.get() + zBytes - 4;
  tail[0] = static_cast<unsigned char>(adler >> 24);
  tail[1] = static_cast<unsigned char>(adler >> 16);
  tail[2] = static_cast<unsigned char>(adler >> 8);
  tail[3] = static_cast<unsigned char>(adler);
#ifndef __EMSCRIPTEN__
  inParts(crcPart);
#endif
  std::vector<unsigned char> head = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, standard filters, no interlace
  Chunk(head, "IHDR", ihdr.data(), ihdr.size());
  // The image data is written from where it lies; only its chunk frame is built here.
  Put32(head, static_cast<uint32_t>(zBytes));
  head.insert(head.end(), {'I', 'D', 'A', 'T'});
  uLong crc = crc32(0L, head.data() + head.size() - 4, 4);
#ifdef __EMSCRIPTEN__
  (void)crcPart;
  crc = crc32_z(crc, z.get(), zBytes - 4);
#else
  for (unsigned k = 0; k < parts; ++k) crc = crc32_combine(crc, crcs[k], static_cast<z_off_t>(zLens[k]));
#endif
  crc = crc32_z(crc, tail, 4);
  std::vector<unsigned char> foot;
  Put32(foot, static_cast<uint32_t>(crc));
  Chunk(foot, "IEND", nullptr, 0);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
            std::fwrite(z.get(), 1, zBytes, f) == zBytes &&
            std::fwrite(foot.data(), 1, foot.size(), f) == foot.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace quorbit
