#pragma once
#include <cstdint>
#include <string>

namespace engine {

struct LocalDateTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  double fraction = 0;  // of a second
};

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
int64_t DaysFromCivil(int y, int m, int d);
void CivilFromDays(int64_t days, int& y, int& m, int& d);
bool IsLeapYear(int y);
int DaysInMonth(int y, int m);  // 0 for a month outside 1..12

// The local clock: the system's, or fixed at a start and advanced by simulated time.
class Clock {
 public:
  void UseSystem();
  void SetFixed(const LocalDateTime& start);
  bool IsFixed() const { return mFixed; }
  void Advance(double seconds);  // no effect on the system clock
  LocalDateTime Now() const;
  // Offset of local time from UTC now, in seconds (0 for a fixed clock).
  int64_t UtcOffsetSeconds() const;
  // Seconds since the epoch of the current moment.
  double UnixNow() const;

  // "YYYY-MM-DDTHH:MM:SS"; false on anything else or an impossible date.
  static bool Parse(const std::string& text, LocalDateTime& out);
  // The same form back (whole seconds).
  static std::string Format(const LocalDateTime& t);
  static const char* MonthName(int month);       // "January"; "" outside 1..12
  static const char* MonthShortName(int month);  // "Jan"; "" outside 1..12

  // Whole civil seconds since 1970-01-01 00:00 of a date and time, and back.
  static int64_t CivilSeconds(const LocalDateTime& t);
  static LocalDateTime FromCivilSeconds(int64_t seconds);

 private:
  bool mFixed = false;
  // Whole start seconds apart from the simulated time added since, so that many small
  // frame steps keep their precision.
  int64_t mFixedStart = 0;  // local civil seconds since 1970-01-01 00:00
  double mFixedElapsed = 0;
};

}  // namespace engine
