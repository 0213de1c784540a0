/*
 * Plain float value types for positions, colours and rectangles, plus a stepping helper; their
 * equality operators compare exactly, with no tolerance.
 */
#pragma once
#include <cmath>
#include <cstdint>

namespace engine {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  Vec3() = default;
  Vec3(float x_, float y_, float z_ = 0) : x(x_), y(y_), z(z_) {}
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
  // "#rrggbb" or "#rrggbbaa"; returns false (and leaves out untouched) on anything else.
  static bool Parse(const char* text, Color& out);
};

// Axis-aligned rectangle by centre, in world units.
struct Rect {
  float cx = 0, cy = 0, w = 0, h = 0;
  // Edges count as inside: with cx 10 and w 4, px from 8 to 12 passes.
  bool Contains(float px, float py) const {
    return px >= cx - w / 2 && px <= cx + w / 2 && py >= cy - h / 2 && py <= cy + h / 2;
  }
};

// Lands exactly on target instead of overshooting: from 0 towards 5 by 2 gives 2, 4, 5. A negative
// maxDelta would move the value away from target.
inline float MoveTowards(float cur, float target, float maxDelta) {
  if (std::fabs(target - cur) <= maxDelta) return target;
  return cur + (target > cur ? maxDelta : -maxDelta);
}

}  // namespace engine
