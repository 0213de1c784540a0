/*
 * Checks TimeTool's calendar sums, date keys, comparisons and clock readings. The calendar,
 * parsing and date tests work on given values alone. The clock tests come in two kinds: with an
 * engine alive its clock is used and can be fixed to the second, and without one the system clock
 * and the TZ zone apply. The second kind asserts that no engine is current, so an engine must not
 * outlive the test that made it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/NexmoorLog.h"
#include "frame/TimeTool.h"
#include "tests/common/Dates.h"
#include "tests/common/Env.h"
#include "tests/common/LogText.h"

using NexmoorFramework::NexmoorLog;
using NexmoorFramework::TimeTool;
using Date = TimeTool::Date;
using OptionalDate = TimeTool::OptionalDate;

namespace {

using testkit::At;

// Errors of the framework log are visible only while it is switched on.
class LogCapture {
 public:
  LogCapture() {
    // The earlier setting is remembered, not assumed to be off, so captures can follow one another
    // without changing what the next test finds.
    mWas = NexmoorLog::enabled;
    NexmoorLog::enabled = true;
    // Messages left by earlier tests are dropped, so Count starts from zero.
    engine::Log::ClearCapture();
  }
  // Being in the destructor, this also runs when a failed ASSERT leaves the test early.
  ~LogCapture() { NexmoorLog::enabled = mWas; }
  int Count(engine::LogLevel level, const std::string& text) const {
    return testkit::CountLogged(level, text);
  }

 private:
  bool mWas;
};

}  // namespace

// The years cover each leap rule: 2020 divides by 4, 1900 and 2100 by 100 but not 400, and 2000 by
// 400. A month outside 1 to 12 gives 0 days.
TEST(TimeToolCalendar, DaysInMonth) {
  struct Case {
    int year, month, days;
  } cases[] = {{2020, 2, 29}, {2021, 2, 28}, {2000, 2, 29},  {1900, 2, 28}, {2100, 2, 28},
               {2021, 1, 31}, {2021, 4, 30}, {2021, 12, 31}, {2021, 0, 0},  {2021, 13, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(TimeTool::GetDays(c.year, c.month), c.days) << c.year << "-" << c.month;
}

// Sunday is 0 and Saturday 6. The dates include 1969-12-31, a Wednesday (3), so the count must
// also hold before 1970.
TEST(TimeToolCalendar, WeekDaysCountFromSunday) {
  struct Case {
    int year, month, day, weekDay;
  } cases[] = {{2021, 3, 1, 1},   {2021, 3, 14, 0}, {2021, 3, 20, 6}, {1970, 1, 1, 4},
               {1969, 12, 31, 3}, {2000, 1, 1, 6},  {2020, 3, 1, 0},  {2100, 12, 31, 5}};
  for (const Case& c : cases)
    EXPECT_EQ(TimeTool::GetWeekDay(c.year, c.month, c.day), c.weekDay)
        << c.year << "-" << c.month << "-" << c.day;
}

// The key is four digits of year, two of month and two of day. Text after the eighth character is
// ignored: "20211215extra" reads as 2021, 12, 15.
TEST(TimeToolParse, ReadsADateKey) {
  struct Case {
    const char* text;
    int year, month, day;
  } cases[] = {{"20210315", 2021, 3, 15}, {"20000101", 2000, 1, 1}, {"20211215extra", 2021, 12, 15}};
  LogCapture log;
  for (const Case& c : cases) {
    OptionalDate d = TimeTool::ParseString(c.text);
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(d->Year, c.year);
    EXPECT_EQ(d->Month, c.month);
    EXPECT_EQ(d->Day, c.day);
  }
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Date ParseString String Error!"), 0);
}

// "2021031" is one character short, while "2021ab15" has the right length but letters for its
// month. Both end the same way: no date and one error.
TEST(TimeToolParse, TooShortOrBrokenGivesNoDateAndAnError) {
  const char* cases[] = {"2021031", "", "2021ab15", "abcdefgh"};
  for (const char* text : cases) {
    // A new capture for each text clears the log, so every pass expects exactly 1 and not a
    // growing total.
    LogCapture log;
    EXPECT_FALSE(TimeTool::ParseString(text).has_value()) << '"' << text << '"';
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Date ParseString String Error!"), 1) << '"' << text << '"';
  }
  LogCapture log;
  // The cast passes a null of type const char*, so the pointer form is what gets tested. Null must
  // be caught before any character is read.
  EXPECT_FALSE(TimeTool::ParseString(static_cast<const char*>(nullptr)).has_value());
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Date ParseString String Error!"), 1);
}

TEST(TimeToolDate, ComparesFieldByField) {
  Date d(2021, 3, 15);
  EXPECT_TRUE(d == Date(2021, 3, 15));
  EXPECT_FALSE(d != Date(2021, 3, 15));
  EXPECT_FALSE(d < Date(2021, 3, 15));
  EXPECT_FALSE(d > Date(2021, 3, 15));

  // Each pair is decided by a different field. 2021-3-15 beats 2021-2-28 by month although its day
  // is smaller, and 2022-1-1 beats 2021-3-15 by year although its month and day are smaller.
  struct Case {
    Date later, earlier;
  } cases[] = {{{2021, 3, 15}, {2021, 2, 28}},
               {{2022, 1, 1}, {2021, 3, 15}},
               {{2021, 3, 15}, {2021, 3, 14}},
               {{2021, 1, 1}, {2020, 12, 31}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.later.ToString() + " vs " + c.earlier.ToString());
    EXPECT_TRUE(c.later > c.earlier);
    EXPECT_FALSE(c.earlier > c.later);
    EXPECT_TRUE(c.earlier < c.later);
    EXPECT_FALSE(c.later < c.earlier);
    EXPECT_TRUE(c.later != c.earlier);
    EXPECT_FALSE(c.later == c.earlier);
  }
}

// A missing date behaves like a floating-point NaN: it is unequal even to itself. Code that wants
// to know whether a date is there must use has_value, not a comparison with an empty optional.
TEST(TimeToolDate, AMissingDateEqualsNothing) {
  OptionalDate none;
  OptionalDate some = Date(2021, 3, 15);
  Date plain(2021, 3, 15);
  EXPECT_FALSE(none == none);
  EXPECT_TRUE(none != none);
  EXPECT_FALSE(none == some);
  EXPECT_TRUE(none != some);
  EXPECT_FALSE(some == none);
  EXPECT_TRUE(some != none);
  EXPECT_FALSE(none == plain);
  EXPECT_TRUE(none != plain);
  EXPECT_FALSE(plain == none);
  EXPECT_TRUE(plain != none);
  // A missing side is never greater; "<" is "neither greater nor equal".
  EXPECT_FALSE(none > some);
  EXPECT_FALSE(some > none);
  EXPECT_FALSE(plain > none);
  // This line and the next hold together, so "<" gives no usable order once a date may be missing.
  // Such optionals must not be sorted or used as keys of an ordered map.
  EXPECT_TRUE(none < plain);
  EXPECT_TRUE(plain < none);
  // Two present optionals behave as the dates they hold.
  EXPECT_TRUE(some == plain);
  EXPECT_TRUE(plain == some);
  EXPECT_TRUE(some == OptionalDate(Date(2021, 3, 15)));
  EXPECT_TRUE(OptionalDate(Date(2022, 1, 1)) > some);
  EXPECT_TRUE(some < Date(2022, 1, 1));
}

// The all-zero date is a value, unlike an empty optional: two optionals holding it are equal,
// whereas two empty ones are not.
TEST(TimeToolDate, EmptyDateIsPresentAndZero) {
  Date empty;
  EXPECT_EQ(empty.Year, 0);
  EXPECT_EQ(empty.Month, 0);
  EXPECT_EQ(empty.Day, 0);
  EXPECT_TRUE(empty == Date(0, 0, 0));
  EXPECT_TRUE(OptionalDate(empty) == OptionalDate(Date()));
}

// This form differs from the key that ParseString reads: 2022-1-1 here, 20220101 there.
TEST(TimeToolDate, ToStringHasNoPadding) {
  EXPECT_EQ(Date(2022, 1, 1).ToString(), "2022-1-1");
  EXPECT_EQ(Date(2021, 3, 15).ToString(), "2021-3-15");
  EXPECT_EQ(Date(2021, 12, 31).ToString(), "2021-12-31");
  EXPECT_EQ(Date().ToString(), "0-0-0");
}

// ---- The clock ---------------------------------------------------------------------------------

class TimeToolFixedClock : public ::testing::Test {
 protected:
  // One second before midnight, so that a short Advance is enough to change the day.
  void SetUp() override { engine.clock.SetFixed(At(2021, 3, 15, 23, 59, 59)); }
  engine::Engine engine;
};

TEST_F(TimeToolFixedClock, TodayComesFromTheEngineClock) {
  EXPECT_EQ(TimeTool::GetYear(), 2021);
  EXPECT_EQ(TimeTool::GetMonth(), 3);
  EXPECT_EQ(TimeTool::GetDay(), 15);
  EXPECT_TRUE(TimeTool::GetDate() == Date(2021, 3, 15));
  // Moves from 23:59:59 to 00:00:00 of the 16th. The second case below carries the same step
  // through day, month and year at once.
  engine.clock.Advance(1.0);
  EXPECT_TRUE(TimeTool::GetDate() == Date(2021, 3, 16));
  engine.clock.SetFixed(At(2021, 12, 31, 23, 59, 59));
  engine.clock.Advance(1.0);
  EXPECT_TRUE(TimeTool::GetDate() == Date(2022, 1, 1));
}

// An exact half goes to the even neighbour: half a second after 1615766400 stays at 1615766400,
// while 1.5 seconds after it becomes 1615766402. Times before 1970 give negative stamps.
TEST_F(TimeToolFixedClock, TimeStampIsSecondsSinceTheEpochRoundedHalfToEven) {
  struct Case {
    engine::LocalDateTime at;
    int64_t stamp;
  } cases[] = {{At(1970, 1, 1), 0},
               {At(2021, 3, 15), 1615766400},
               {At(2021, 3, 15, 0, 0, 0, 0.5), 1615766400},
               {At(2021, 3, 15, 0, 0, 1, 0.5), 1615766402},
               {At(2021, 3, 15, 0, 0, 1, 0.49), 1615766401},
               {At(2021, 3, 15, 0, 0, 1, 0.51), 1615766402},
               {At(1969, 12, 31, 23, 59, 0), -60}};
  for (const Case& c : cases) {
    engine.clock.SetFixed(c.at);
    EXPECT_EQ(TimeTool::GetTimeStamp(), c.stamp) << engine::Clock::Format(c.at) << " + " << c.at.fraction;
  }
}

TEST_F(TimeToolFixedClock, StampsMapBackToLocalDatesAndDays) {
  // 3723 is 3600 + 120 + 3, which is 01:02:03 after midnight.
  engine::LocalDateTime t = TimeTool::StampToDateTime(1615766400 + 3723);
  EXPECT_EQ(engine::Clock::Format(t), "2021-03-15T01:02:03");
  t = TimeTool::StampToDateTime(-1);
  EXPECT_EQ(engine::Clock::Format(t), "1969-12-31T23:59:59");

  int64_t now = TimeTool::GetTimeStamp();
  EXPECT_EQ(engine::Clock::Format(TimeTool::StampToDateTime(now)), "2021-03-15T23:59:59");
  // From noon, twelve hours either way reach the borders of the day. Midnight at the start belongs
  // to today, midnight at the end to tomorrow.
  engine.clock.SetFixed(At(2021, 3, 15, 12, 0, 0));
  now = TimeTool::GetTimeStamp();
  EXPECT_TRUE(TimeTool::IsSameDay(now));
  EXPECT_TRUE(TimeTool::IsSameDay(now - 12 * 3600));       // 00:00 today
  EXPECT_FALSE(TimeTool::IsSameDay(now - 12 * 3600 - 1));  // 23:59:59 yesterday
  EXPECT_TRUE(TimeTool::IsSameDay(now + 12 * 3600 - 1));   // 23:59:59 today
  EXPECT_FALSE(TimeTool::IsSameDay(now + 12 * 3600));
}

// Without an engine the system clock and the device's zone apply.
class TimeToolSystemClock : public ::testing::Test {
 protected:
  void SetZone(const char* zone) {
    setenv("TZ", zone, 1);
    // Makes the C library read TZ again; localtime_r need not do so by itself.
    tzset();
  }
  void SetUp() override {
    // Must come before any SetZone call, so that the value saved is the one from outside the test.
    mZone.emplace("TZ");
    ASSERT_FALSE(engine::Engine::HasCurrent()) << "these read the system clock";
  }
  void TearDown() override {
    // Ended before tzset, so the library reads the zone that has been put back and not the one
    // from the test.
    mZone.reset();
    tzset();
  }

 private:
  std::optional<testkit::ScopedEnv> mZone;
};

// The clock is read before and after GetDate, because midnight may fall between the calls; a match
// with either reading will do. tm_year counts from 1900 and tm_mon from 0, hence the additions.
TEST_F(TimeToolSystemClock, TodayIsTheLocalDate) {
  SetZone("Asia/Kolkata");
  std::time_t before = std::time(nullptr);
  Date today = TimeTool::GetDate();
  std::time_t after = std::time(nullptr);
  std::tm a{}, b{};
  localtime_r(&before, &a);
  localtime_r(&after, &b);
  bool matchesBefore = today == Date(a.tm_year + 1900, a.tm_mon + 1, a.tm_mday);
  bool matchesAfter = today == Date(b.tm_year + 1900, b.tm_mon + 1, b.tm_mday);
  EXPECT_TRUE(matchesBefore || matchesAfter) << today.ToString();
}

// The stamp is local time now minus local time at the epoch. Where both have the same offset, such
// as 5:30 in Kolkata, it cancels out and Unix time remains. The tolerance of 2 covers rounding and
// a second passing between the readings.
TEST_F(TimeToolSystemClock, StampIsUnixTimeWhenTheOffsetHasNotChangedSince1970) {
  for (const char* zone : {"UTC", "Asia/Kolkata"}) {
    SetZone(zone);
    int64_t unix = static_cast<int64_t>(std::time(nullptr));
    int64_t stamp = TimeTool::GetTimeStamp();
    EXPECT_LE(std::llabs(stamp - unix), 2) << zone;
  }
}

TEST_F(TimeToolSystemClock, StampCountsFromTheLocalTimeOfTheEpoch) {
  // London kept summer time all through 1970: the epoch was 01:00 local, one hour ahead.
  SetZone("Europe/London");
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int64_t offsetNow = local.tm_gmtoff;
  int64_t stamp = TimeTool::GetTimeStamp();
  // The 3600 is London's offset at the epoch. In winter, with offset 0, the stamp is an hour
  // behind Unix time; in summer, with 3600, the two agree.
  EXPECT_LE(std::llabs(stamp - (static_cast<int64_t>(now) + offsetNow - 3600)), 2);
  engine::LocalDateTime epoch = TimeTool::StampToDateTime(0);
  EXPECT_EQ(engine::Clock::Format(epoch), "1970-01-01T01:00:00");
}
