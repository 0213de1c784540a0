#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Clock.h"

namespace NexmoorFramework {

// Device clock and calendar arithmetic, all in local time. The clock is the current
// engine's when there is one (so a fixed, simulated clock drives the calendar too), else
// the system's.
class TimeTool {
 public:
  // A calendar date. A date that may be missing is a std::optional<Date>; the comparisons
  // below treat a missing side as unequal to everything, itself included.
  struct Date {
    int32_t Year = 0;
    int32_t Month = 0;
    int32_t Day = 0;

    Date() = default;
    Date(int32_t year, int32_t month, int32_t day) : Year(year), Month(month), Day(day) {}

    // "2021-3-15": no padding.
    std::string ToString() const;
  };
  using OptionalDate = std::optional<Date>;

  static int32_t GetYear();
  static int32_t GetMonth();
  static int32_t GetDay();
  static Date GetDate();

  // Days in that month of the Gregorian calendar; 0 for a month outside 1..12.
  static int32_t GetDays(int32_t year, int32_t month);
  // 0 Sunday .. 6 Saturday.
  static int32_t GetWeekDay(int32_t year, int32_t month, int32_t day);

  // Reads a date key "YYYYMMDD" (anything after the eighth character is ignored). A text
  // shorter than that, or one without numbers where the fields are read, logs an error and
  // gives no date.
  static OptionalDate ParseString(std::string_view dateStr);
  static OptionalDate ParseString(const char* dateStr);  // nullptr counts as missing

  // Seconds from the local time of 1970-01-01 00:00 UTC to now, rounded half to even.
  static int64_t GetTimeStamp();
  // The local date and time that lies timeStamp seconds after that same moment.
  static engine::LocalDateTime StampToDateTime(int64_t timeStamp);
  static bool IsSameDay(int64_t timeStamp);
};

bool operator==(const TimeTool::Date& a, const TimeTool::Date& b);
bool operator!=(const TimeTool::Date& a, const TimeTool::Date& b);
bool operator>(const TimeTool::Date& a, const TimeTool::Date& b);
bool operator<(const TimeTool::Date& a, const TimeTool::Date& b);

// With a possibly missing side: == needs both present; != is its negation; > is false
// when a side is missing and < is "neither greater nor equal". These replace std::optional's
// own comparisons, which would call two missing dates equal.
bool operator==(const TimeTool::OptionalDate& a, const TimeTool::OptionalDate& b);
bool operator!=(const TimeTool::OptionalDate& a, const TimeTool::OptionalDate& b);
bool operator>(const TimeTool::OptionalDate& a, const TimeTool::OptionalDate& b);
bool operator<(const TimeTool::OptionalDate& a, const TimeTool::OptionalDate& b);
bool operator==(const TimeTool::OptionalDate& a, const TimeTool::Date& b);
bool operator!=(const TimeTool::OptionalDate& a, const TimeTool::Date& b);
bool operator>(const TimeTool::OptionalDate& a, const TimeTool::Date& b);
bool operator<(const TimeTool::OptionalDate& a, const TimeTool::Date& b);
bool operator==(const TimeTool::Date& a, const TimeTool::OptionalDate& b);
bool operator!=(const TimeTool::Date& a, const TimeTool::OptionalDate& b);
bool operator>(const TimeTool::Date& a, const TimeTool::OptionalDate& b);
bool operator<(const TimeTool::Date& a, const TimeTool::OptionalDate& b);

}  // namespace NexmoorFramework
