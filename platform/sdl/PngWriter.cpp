/*
 * Builds a complete PNG in memory and writes it in one go: rows are filtered into raw, zlib packs
 * them, and Chunk frames each part behind the signature. The target file is opened only after
 * compression has succeeded, so an earlier failure leaves an existing file as it was.
 */
#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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

}  // namespace

bool WritePngRgb(const std::string& path, const uint32_t* argb, int width, int height, int pitchBytes,
                 std::string* error) {
  if (width <= 0 || height <= 0) {
    if (error) *error = "empty frame";
    return false;
  }
  // Rows of filter type 1 (Sub): cheap, and it shrinks flat areas a lot.
  const size_t rowBytes = 1 + size_t(width) * 3;
  std::vector<unsigned char> raw(rowBytes * height);
  for (int y = 0; y < height; ++y) {
    // Rows are stepped by the pitch in bytes, since they may be padded beyond width * 4.
    const uint32_t* src = reinterpret_cast<const uint32_t*>(reinterpret_cast<const unsigned char*>(argb) +
                                                            size_t(y) * pitchBytes);
    unsigned char* dst = raw.data() + rowBytes * y;
    dst[0] = 1;
    unsigned char pr = 0, pg = 0, pb = 0;
    for (int x = 0; x < width; ++x) {
      uint32_t p = src[x];
      unsigned char r = p >> 16, g = p >> 8, b = p;
      // Differences wrap at 256: 10 after 250 is stored as 16, and the reader gets 250 + 16 = 266,
      // which is 10 again.
      dst[1 + 3 * x] = r - pr;
      dst[2 + 3 * x] = g - pg;
      dst[3 + 3 * x] = b - pb;
      pr = r;
      pg = g;
      pb = b;
    }
  }
  uLongf zlen = compressBound(static_cast<uLong>(raw.size()));
  std::vector<unsigned char> z(zlen);
  // zlen goes in as the capacity and comes out as the packed size, hence its use for IDAT.
  if (compress2(z.data(), &zlen, raw.data(), static_cast<uLong>(raw.size()), 1) != Z_OK) {
    if (error) *error = "cannot compress the frame";
    return false;
  }
  std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, standard filters, no interlace
  Chunk(out, "IHDR", ihdr.data(), ihdr.size());
  Chunk(out, "IDAT", z.data(), zlen);
  Chunk(out, "IEND", nullptr, 0);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose flushes, so its failure counts; it stands first so the file is closed even after a
  // short write.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace quorbit
