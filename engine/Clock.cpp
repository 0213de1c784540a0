/*
 * Converts between calendar dates and counts of days or seconds, and gives the local time from
 * either the system or a simulated time line. SetFixed turns a start date into whole seconds,
 * Advance adds frame time to a separate double, and Now joins the two and converts the sum back
 * into a date. Advance is ignored until SetFixed has run, and again after UseSystem. Parse and
 * Format share one 19-character text form.
 */
#include "engine/Clock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {

constexpr int64_t kSecondsPerDay = 86400;

// Rounds down where C++ division truncates toward zero, so moments before 1970 land in the right
// day. FloorDiv(-1, 86400) is -1, which leaves a remainder of 86399, or 23:59:59 of the day
// before.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kMonthShortNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Reads exactly `count` decimal digits at `pos`.
bool ReadDigits(const std::string& s, size_t pos, size_t count, int& out) {
  int v = 0;
  for (size_t i = 0; i < count; ++i) {
    // The caller must make sure pos + count lies within the string; Parse does so by checking the
    // length first.
    char c = s[pos + i];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  out = v;
  return true;
}

LocalDateTime FromTm(const std::tm& tm, double fraction) {
  LocalDateTime t;
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec > 59 ? 59 : tm.tm_sec;  // a leap second shows as :59
  t.fraction = fraction;
  return t;
}

}  // namespace

// Counts in 400-year eras from 0000-03-01, so that the leap day falls at the end of each year.
int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as the last months of the year before, so 2024-02-29 is the final
  // day of March-based year 2023.
  int64_t year = static_cast<int64_t>(y) - (m <= 2 ? 1 : 0);
  // Negative years are shifted by 399 to make the truncating division round down: year -1 gives
  // era -1 and yearOfEra 399.
  int64_t era = (year >= 0 ? year : year - 399) / 400;
  int64_t yearOfEra = year - era * 400;                                 // [0, 399]
  // (153 * n + 2) / 5 is the number of days before month n counted from March: 0, 31, 61, 92 for
  // March to June.
  int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
  int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  // An era has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For 1970-01-01
  // the era is 4 and dayOfEra 135080, so 584388 + 135080 - 719468 gives 0.
  return era * 146097 + dayOfEra - 719468;
}

void CivilFromDays(int64_t days, int& y, int& m, int& d) {
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t dayOfEra = z - era * 146097;  // [0, 146096]
  // Takes the leap days out before dividing by 365. On the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999, which gives year 399 and not 400.
  int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Inverts the month formula of DaysFromCivil: day 306 gives 1532 / 153 = 10, which is January.
  int64_t mp = (5 * dayOfYear + 2) / 153;  // month counted from March
  d = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yearOfEra + era * 400 + (m <= 2 ? 1 : 0));
}

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m < 1 || m > 12) return 0;
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

void Clock::UseSystem() {
  mFixed = false;
  mFixedStart = 0;
  mFixedElapsed = 0;
}

void Clock::SetFixed(const LocalDateTime& start) {
  mFixed = true;
  mFixedStart = CivilSeconds(start);
  // A fraction that is not finite or reaches a whole second is replaced by 0, so it cannot shift
  // the start.
  mFixedElapsed = std::isfinite(start.fraction) && std::fabs(start.fraction) < 1 ? start.fraction : 0.0;
}

void Clock::Advance(double seconds) {
  // A NaN or infinite step is dropped, because once added it would stay in the sum.
  if (!mFixed || !std::isfinite(seconds)) return;
  double next = mFixedElapsed + seconds;
  // Beyond some 30,000 years the microsecond count in Now() would overflow.
  if (std::fabs(next) > 1e12) return;
  mFixedElapsed = next;
}

LocalDateTime Clock::Now() const {
  if (mFixed) {
    // Rounded to microseconds: sixty steps of 1/60 s must make a whole second, not 0.99999...
    int64_t micros = std::llround(mFixedElapsed * 1e6);
    // Rounding down keeps the fraction from going negative: an elapsed -0.25 s gives whole -1 and
    // fraction 0.75.
    int64_t whole = FloorDiv(micros, 1000000);
    LocalDateTime t = FromCivilSeconds(mFixedStart + whole);
    t.fraction = static_cast<double>(micros - whole * 1000000) / 1e6;
    return t;
  }
  auto now = std::chrono::system_clock::now();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  std::time_t secs = static_cast<std::time_t>(FloorDiv(micros, 1000000));
  std::tm tm{};
  localtime_r(&secs, &tm);
  return FromTm(tm, static_cast<double>(micros - static_cast<int64_t>(secs) * 1000000) / 1e6);
}

// In a zone two hours ahead, 12:00 UTC has the local fields 14:00; timegm reads them as UTC, and
// the difference is 7200.
int64_t Clock::UtcOffsetSeconds() const {
  if (mFixed) return 0;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The local fields read as if they were UTC, minus the true moment.
  return static_cast<int64_t>(timegm(&local)) - static_cast<int64_t>(now);
}

double Clock::UnixNow() const {
  // The fixed start is taken as UTC, in agreement with the zero offset above.
  if (mFixed) return static_cast<double>(mFixedStart) + mFixedElapsed;
  auto now = std::chrono::system_clock::now();
  auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
  return static_cast<double>(micros) / 1e6;
}

bool Clock::Parse(const std::string& text, LocalDateTime& out) {
  // 0123456789012345678
  // YYYY-MM-DDTHH:MM:SS
  if (text.size() != 19) return false;
  if (text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':') return false;
  // Filled locally so that out keeps its old value when a later check fails.
  LocalDateTime t;
  if (!ReadDigits(text, 0, 4, t.year) || !ReadDigits(text, 5, 2, t.month) || !ReadDigits(text, 8, 2, t.day) ||
      !ReadDigits(text, 11, 2, t.hour) || !ReadDigits(text, 14, 2, t.minute) ||
      !ReadDigits(text, 17, 2, t.second))
    return false;
  if (t.month < 1 || t.month > 12) return false;
  if (t.day < 1 || t.day > DaysInMonth(t.year, t.month)) return false;
  // ReadDigits takes no sign, so only the upper limits need a test.
  if (t.hour > 23 || t.minute > 59 || t.second > 59) return false;
  t.fraction = 0;
  out = t;
  return true;
}

std::string Clock::Format(const LocalDateTime& t) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

const char* Clock::MonthName(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month - 1] : "";
}

const char* Clock::MonthShortName(int month) {
  return month >= 1 && month <= 12 ? kMonthShortNames[month - 1] : "";
}

// Adds the fields without checking their ranges, so hour 24 gives midnight of the next day; the
// fraction is left out.
int64_t Clock::CivilSeconds(const LocalDateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * kSecondsPerDay + static_cast<int64_t>(t.hour) * 3600 +
         static_cast<int64_t>(t.minute) * 60 + t.second;
}

LocalDateTime Clock::FromCivilSeconds(int64_t seconds) {
  int64_t days = FloorDiv(seconds, kSecondsPerDay);
  // Stays within 0 to 86399 even for negative input, so -1 becomes 1969-12-31 23:59:59.
  int64_t rest = seconds - days * kSecondsPerDay;
  LocalDateTime t;
  CivilFromDays(days, t.year, t.month, t.day);
  t.hour = static_cast<int>(rest / 3600);
  t.minute = static_cast<int>(rest / 60 % 60);
  t.second = static_cast<int>(rest % 60);
  t.fraction = 0;
  return t;
}

}  // namespace engine
