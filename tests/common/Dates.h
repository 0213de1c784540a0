#pragma once
// Moments and days written the way tests read them.
#include <cstdio>
#include <string>

#include "engine/Clock.h"

namespace testkit {

inline engine::LocalDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, double fraction = 0) {
  engine::LocalDateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.fraction = fraction;
  return t;
}

// "2021-03-15"
inline std::string IsoDay(int y, int m, int d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

// "20210315", as the challenge table and the results are keyed.
inline std::string DayKey(int y, int m, int d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

}  // namespace testkit
