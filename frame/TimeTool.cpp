/*
 * Answers date questions from a local clock and converts between dates, text, weekdays and second
 * counts. Current readings go through LocalNow. GetTimeStamp subtracts LocalEpochSeconds and
 * StampToDateTime adds it back, so both must keep using the same offset for stamps to convert back
 * to the same local time. ParseString logs an error and returns no date for text it cannot read,
 * and the operators at the end compare plain and optional dates in either order.
 */
#include "frame/TimeTool.h"

#include <cmath>
#include <ctime>

#include "engine/Engine.h"
#include "frame/LogManager.h"
#include "frame/NexmoorAPIExtension.h"

namespace NexmoorFramework {

namespace {

// With an engine present its clock decides, so fixing that clock also fixes what GetDate,
// GetTimeStamp and IsSameDay take as now.
engine::LocalDateTime LocalNow() {
  if (engine::Engine::HasCurrent()) return engine::Engine::Current().clock.Now();
  return engine::Clock().Now();  // a fresh clock reads the system's
}

// Local civil seconds of the moment 1970-01-01 00:00 UTC, i.e. the zone's offset then.
// A fixed clock keeps its time as if in UTC.
int64_t LocalEpochSeconds() {
  if (engine::Engine::HasCurrent() && engine::Engine::Current().clock.IsFixed()) return 0;
  std::time_t epoch = 0;
  std::tm tm{};
  if (!localtime_r(&epoch, &tm)) return 0;
  engine::LocalDateTime t;
  // tm counts years from 1900 and months from 0. In a zone five hours behind UTC the fields read
  // 69, 11, 31 and 19:00, which become 1969-12-31 19:00, or -18000 seconds.
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  return engine::Clock::CivilSeconds(t);
}

// Division in C++ truncates toward zero, so a negative inexact quotient is lowered by one: -1 / 7
// gives 0 and becomes -1. b must not be zero.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

void LogParseError() {
  frame::LogManager::LogError("Date ParseString String Error!");
}

}  // namespace

std::string TimeTool::Date::ToString() const {
  // Parts are not zero-padded: 5 January 2024 reads "2024-1-5", which is not the eight-digit form
  // ParseString takes.
  return std::to_string(Year) + "-" + std::to_string(Month) + "-" + std::to_string(Day);
}

int32_t TimeTool::GetYear() {
  return LocalNow().year;
}
int32_t TimeTool::GetMonth() {
  return LocalNow().month;
}
int32_t TimeTool::GetDay() {
  return LocalNow().day;
}

TimeTool::Date TimeTool::GetDate() {
  // One reading, so a date taken at midnight cannot mix two days.
  engine::LocalDateTime now = LocalNow();
  return Date(now.year, now.month, now.day);
}

int32_t TimeTool::GetDays(int32_t year, int32_t month) {
  return engine::DaysInMonth(year, month);
}

int32_t TimeTool::GetWeekDay(int32_t year, int32_t month, int32_t day) {
  // 1970-01-01 was a Thursday.
  int64_t days = engine::DaysFromCivil(year, month, day);
  // The result runs from 0 for Sunday to 6 for Saturday. Day 0 gives 4, Thursday; 1969-12-27 is
  // day -5, so -1 - (-1 * 7) = 6, Saturday. Flooring is what keeps dates before 1970 in range.
  return static_cast<int32_t>(days + 4 - FloorDiv(days + 4, 7) * 7);
}

TimeTool::OptionalDate TimeTool::ParseString(const char* dateStr) {
  // Tested here because building a string_view from a null pointer is undefined.
  if (!dateStr) {
    LogParseError();
    return std::nullopt;
  }
  return ParseString(std::string_view(dateStr));
}

TimeTool::OptionalDate TimeTool::ParseString(std::string_view dateStr) {
  // Eight characters are needed for the fixed slices below: "20240105" splits into 2024, 01 and
  // 05. Anything after the eighth is ignored.
  if (dateStr.size() < 8) {
    LogParseError();
    return std::nullopt;
  }
  // A slice of at most four characters cannot spell INT32_MIN, so this value can only mean a
  // failed read.
  constexpr int32_t kBad = INT32_MIN;
  int32_t year = NexmoorAPIExtension::ToInt(dateStr.substr(0, 4), kBad);
  int32_t month = NexmoorAPIExtension::ToInt(dateStr.substr(4, 2), kBad);
  int32_t day = NexmoorAPIExtension::ToInt(dateStr.substr(6, 2), kBad);
  if (year == kBad || month == kBad || day == kBad) {
    // Callers promise digits here; a broken key reads as no date rather than a made-up one.
    LogParseError();
    return std::nullopt;
  }
  return Date(year, month, day);
}

int64_t TimeTool::GetTimeStamp() {
  engine::LocalDateTime now = LocalNow();
  double local = static_cast<double>(engine::Clock::CivilSeconds(now) - LocalEpochSeconds()) + now.fraction;
  // Rounding can move to the next second: a fraction of .7 goes up, while ties go to the even
  // second, 10.5 to 10 and 11.5 to 12.
  return static_cast<int64_t>(std::nearbyint(local));  // the default rounding mode: halves to even
}

engine::LocalDateTime TimeTool::StampToDateTime(int64_t timeStamp) {
  return engine::Clock::FromCivilSeconds(LocalEpochSeconds() + timeStamp);
}

// Compares calendar days in local time, not a 24-hour distance, so a stamp from one minute before
// midnight stops matching once midnight passes.
bool TimeTool::IsSameDay(int64_t timeStamp) {
  engine::LocalDateTime then = StampToDateTime(timeStamp);
  Date today = GetDate();
  return then.year == today.Year && then.month == today.Month && then.day == today.Day;
}

bool operator==(const TimeTool::Date& a, const TimeTool::Date& b) {
  return a.Year == b.Year && a.Month == b.Month && a.Day == b.Day;
}
bool operator!=(const TimeTool::Date& a, const TimeTool::Date& b) {
  return !(a == b);
}
bool operator>(const TimeTool::Date& a, const TimeTool::Date& b) {
  // The first differing part decides: 2024-2-1 is later than 2024-1-31 because the months settle
  // it before the days are looked at.
  if (a.Year != b.Year) return a.Year > b.Year;
  if (a.Month != b.Month) return a.Month > b.Month;
  return a.Day > b.Day;
}
bool operator<(const TimeTool::Date& a, const TimeTool::Date& b) {
  return !(a > b) && !(a == b);
}

bool operator==(const TimeTool::OptionalDate& a, const TimeTool::OptionalDate& b) {
  // Both has_value tests come first, so the dereferences are valid; an empty side makes the result
  // false.
  return a.has_value() && b.has_value() && *a == *b;
}
bool operator!=(const TimeTool::OptionalDate& a, const TimeTool::OptionalDate& b) {
  return !(a == b);
}
bool operator>(const TimeTool::OptionalDate& a, const TimeTool::OptionalDate& b) {
  return a.has_value() && b.has_value() && *a > *b;
}
bool operator<(const TimeTool::OptionalDate& a, const TimeTool::OptionalDate& b) {
  return !(a > b) && !(a == b);
}

// The mixed forms from here on wrap the plain date and defer to the optional operators, so the
// handling of empty dates stays in one place.
bool operator==(const TimeTool::OptionalDate& a, const TimeTool::Date& b) {
  return a == TimeTool::OptionalDate(b);
}
bool operator!=(const TimeTool::OptionalDate& a, const TimeTool::Date& b) {
  return a != TimeTool::OptionalDate(b);
}
bool operator>(const TimeTool::OptionalDate& a, const TimeTool::Date& b) {
  return a > TimeTool::OptionalDate(b);
}
bool operator<(const TimeTool::OptionalDate& a, const TimeTool::Date& b) {
  return a < TimeTool::OptionalDate(b);
}
bool operator==(const TimeTool::Date& a, const TimeTool::OptionalDate& b) {
  return TimeTool::OptionalDate(a) == b;
}
bool operator!=(const TimeTool::Date& a, const TimeTool::OptionalDate& b) {
  return TimeTool::OptionalDate(a) != b;
}
bool operator>(const TimeTool::Date& a, const TimeTool::OptionalDate& b) {
  return TimeTool::OptionalDate(a) > b;
}
bool operator<(const TimeTool::Date& a, const TimeTool::OptionalDate& b) {
  return TimeTool::OptionalDate(a) < b;
}

}  // namespace NexmoorFramework
