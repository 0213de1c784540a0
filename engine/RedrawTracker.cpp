#include "engine/RedrawTracker.h"

#include <cstring>
#include <string>

namespace engine {

namespace {

// A 64-bit mix per word: a few nanoseconds per command, every frame.
struct Hasher {
  uint64_t h = 0x9e3779b97f4a7c15ull;
  void Word(uint64_t v) {
    h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 32;
  }
  void Float(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    Word(bits);
  }
  void Text(const std::string& s) {
    Word(s.size());
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
      uint64_t v;
      std::memcpy(&v, s.data() + i, 8);
      Word(v);
    }
    uint64_t tail = 0;
    std::memcpy(&tail, s.data() + i, s.size() - i);
    Word(tail);
  }
};

}  // namespace

uint64_t RedrawTracker::Signature(const DrawList& list, Vec2 viewSize, int screenW, int screenH) {
  Hasher k;
  k.Float(viewSize.x);
  k.Float(viewSize.y);
  k.Word(static_cast<uint64_t>(static_cast<uint32_t>(screenW)) << 32 | static_cast<uint32_t>(screenH));
  k.Word(list.cmds.size());
  for (const DrawCmd& c : list.cmds) {
    k.Word(static_cast<uint64_t>(c.kind) | static_cast<uint64_t>(c.fillMethod) << 8 |
           static_cast<uint64_t>(c.fillClockwise) << 16);
    k.Float(c.cx);
    k.Float(c.cy);
    k.Float(c.w);
    k.Float(c.h);
    k.Float(c.rotation);
    k.Float(c.color.r);
    k.Float(c.color.g);
    k.Float(c.color.b);
    k.Float(c.color.a);
    k.Float(c.fill);
    k.Float(c.cornerRadius);
    k.Float(c.textScale);
    k.Float(c.drawScale);
    if (c.clipped) {
      k.Float(c.clipX0);
      k.Float(c.clipY0);
      k.Float(c.clipX1);
      k.Float(c.clipY1);
    }
    if (c.sprite) k.Text(*c.sprite);
    if (c.text) {
      k.Text(c.text->text);
      k.Word(static_cast<uint64_t>(c.text->fontSize) << 8 | static_cast<uint64_t>(c.text->align) << 1 |
             static_cast<uint64_t>(c.text->bold));
    }
  }
  return k.h;
}

}  // namespace engine
