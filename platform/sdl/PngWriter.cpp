#include "platform/sdl/PngWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
  // even the fastest compression level took most of the time. The rows are laid straight into
  // the blocks, filter type 0.
  const size_t rowBytes = 1 + size_t(width) * 3;
  const size_t rawBytes = rowBytes * size_t(height);
  constexpr size_t kBlock = 65535;
  const size_t blocks = (rawBytes + kBlock - 1) / kBlock;
  std::vector<unsigned char> z(2 + blocks * 5 + rawBytes + 4);
  z[0] = 0x78;  // deflate, 32 KiB window
  z[1] = 0x01;  // no dictionary, fastest; 0x7801 is a multiple of 31
  unsigned char* const zEnd = z.data() + z.size() - 4;
  unsigned char* block = z.data() + 2;  // header of the block being filled
  unsigned char* at = block + 5;
  size_t left = rawBytes, inBlock = 0;
  auto closeBlock = [&](bool last) {
    const size_t n = inBlock;
    block[0] = last ? 1 : 0;
    block[1] = n & 0xff;
    block[2] = n >> 8;
    block[3] = ~n & 0xff;
    block[4] = (~n >> 8) & 0xff;
    block = at;
    at = block + 5;
    inBlock = 0;
  };
  uLong adler = adler32(0L, Z_NULL, 0);
  std::vector<unsigned char> row(rowBytes);
  for (int y = 0; y < height; ++y) {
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
    adler = adler32(adler, row.data(), static_cast<uInt>(rowBytes));
    // Copy the row into the blocks, a whole run at a time.
    size_t done = 0;
    while (done < rowBytes) {
      size_t n = std::min(rowBytes - done, kBlock - inBlock);
      std::memcpy(at, row.data() + done, n);
      at += n;
      done += n;
      left -= n;
      inBlock += n;
      if (inBlock == kBlock) closeBlock(left == 0);
    }
  }
  if (inBlock > 0) closeBlock(true);
  unsigned char* tail = zEnd;
  tail[0] = static_cast<unsigned char>(adler >> 24);
  tail[1] = static_cast<unsigned char>(adler >> 16);
  tail[2] = static_cast<unsigned char>(adler >> 8);
  tail[3] = static_cast<unsigned char>(adler);
  std::vector<unsigned char> head = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> ihdr;
  Put32(ihdr, width);
  Put32(ihdr, height);
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, standard filters, no interlace
  Chunk(head, "IHDR", ihdr.data(), ihdr.size());
  // The image data is written from where it lies; only its chunk frame is built here.
  Put32(head, static_cast<uint32_t>(z.size()));
  head.insert(head.end(), {'I', 'D', 'A', 'T'});
  uLong crc = crc32(0L, head.data() + head.size() - 4, 4);
  crc = crc32_z(crc, z.data(), z.size());
  std::vector<unsigned char> foot;
  Put32(foot, static_cast<uint32_t>(crc));
  Chunk(foot, "IEND", nullptr, 0);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) {
    if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool ok = std::fwrite(head.data(), 1, head.size(), f) == head.size() &&
            std::fwrite(z.data(), 1, z.size(), f) == z.size() &&
            std::fwrite(foot.data(), 1, foot.size(), f) == foot.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok && error) *error = "cannot write " + path;
  return ok;
}

}  // namespace quorbit
