/*
 * Checks the engine's date arithmetic, its strict text parser and its clock, which either holds a
 * fixed time or follows the system. The day-count functions are compared with known values and
 * with long walks in both directions. A fixed clock is set, advanced by seconds and read back,
 * mostly as text through Str, which shows whole seconds only. The system clock is tested under a
 * time zone set in the environment, so its UTC offset is known beforehand.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "tests/common/Dates.h"
#include "tests/common/Env.h"

using engine::CivilFromDays;
using engine::Clock;
using engine::DaysFromCivil;
using engine::DaysInMonth;
using engine::LocalDateTime;

namespace {

std::string Str(const LocalDateTime& t) {
  return Clock::Format(t);
}

using testkit::At;

TEST(ClockParseTest, AcceptsOnlyTheStrictForm) {
  struct Case {
    std::string text;
    bool ok;
  };
  // Valid text is exactly 19 characters long, so a length check alone would pass
  // 2021-3-15T10:20:30x, where the x makes up for the one-digit month. The last row gives
  // std::string an explicit length of 20 to keep the trailing NUL; built from the plain literal,
  // the text would end at 19 characters and be valid.
  const std::vector<Case> cases = {
      {"2021-03-15T10:20:30", true},
      {"2020-02-29T00:00:00", true},
      {"2000-02-29T23:59:59", true},
      {"1999-12-31T23:59:59", true},
      {"0001-01-01T00:00:00", true},
      {"9999-12-31T23:59:59", true},
      {"2021-02-29T00:00:00", false},  // not a leap year
      {"1900-02-29T00:00:00", false},  // century, not a leap year
      {"2021-02-30T00:00:00", false},
      {"2021-04-31T00:00:00", false},
      {"2021-13-01T00:00:00", false},
      {"2021-00-10T00:00:00", false},
      {"2021-01-00T00:00:00", false},
      {"2021-01-32T00:00:00", false},
      {"2021-01-01T24:00:00", false},
      {"2021-01-01T23:60:00", false},
      {"2021-01-01T23:59:60", false},
      {"2021-03-15T10:20:30Z", false},  // trailing junk
      {"2021-03-15T10:20:30 ", false},
      {"2021-03-15T10:20:30.5", false},
      {" 2021-03-15T10:20:30", false},
      {"2021-03-15", false},  // missing fields
      {"2021-03-15T10:20", false},
      {"2021-03-15T", false},
      {"", false},
      {"2021-03-15 10:20:30", false},  // wrong separators
      {"2021/03/15T10:20:30", false},
      {"2021-03-15t10:20:30", false},
      {"2021-03-15T10-20-30", false},
      {"2021-3-15T10:20:30x", false},  // short field, right length
      {"2021-03-1aT10:20:30", false},
      {"+021-03-15T10:20:30", false},
      {"2021-03-15T1 :20:30", false},
      {"2021-03-15T-1:20:30", false},
      {std::string("2021-03-15T10:20:30\0", 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    // Year 1111 is in no row, so finding it again after a refusal shows that Parse did not store
    // the year before it met the fault.
    LocalDateTime out = At(1111, 1, 1);
    EXPECT_EQ(Clock::Parse(c.text, out), c.ok);
    if (c.ok)
      EXPECT_EQ(Str(out), c.text);
    else
      EXPECT_EQ(out.year, 1111) << "output touched on failure";
  }
  // The loop compares text with text, where a mistake shared by Parse and Format could cancel out,
  // so the fields are also checked one by one.
  LocalDateTime t;
  ASSERT_TRUE(Clock::Parse("2021-03-15T10:20:30", t));
  EXPECT_EQ(t.year, 2021);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 15);
  EXPECT_EQ(t.hour, 10);
  EXPECT_EQ(t.minute, 20);
  EXPECT_EQ(t.second, 30);
  EXPECT_EQ(t.fraction, 0.0);
}

TEST(CivilDaysTest, KnownDays) {
  struct Case {
    int y, m, d;
    int64_t days;
  };
  // Counts are days from 1970-01-01. For 2000-03-01, 30 years of 365 days give 10950, the leap
  // days of 1972 to 1996 add 7, and January and February add 31 + 29, which makes 11017. Earlier
  // dates are negative.
  const Case cases[] = {
      {1970, 1, 1, 0},      {1969, 12, 31, -1},    {2000, 3, 1, 11017},
      {2021, 3, 15, 18701}, {1600, 3, 1, -135080}, {9999, 12, 31, 2932896},
      {1, 1, 1, -719162},   {2020, 3, 1, 18322},   {1900, 3, 1, -25508},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
    EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.days);
    int y, m, d;
    CivilFromDays(c.days, y, m, d);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(m, c.m);
    EXPECT_EQ(d, c.d);
  }
}

// Walks the calendar one day at a time with plain month lengths and compares both directions.
TEST(CivilDaysTest, RoundTripAgainstADayByDayWalk) {
  // The starting count comes from DaysFromCivil itself, so the walk proves that each day counts
  // one more than the day before; the fixed zero point is left to KnownDays.
  int y = 1500, m = 1, d = 1;
  int64_t n = DaysFromCivil(y, m, d);
  for (; y < 2600; ++n) {
    ASSERT_EQ(DaysFromCivil(y, m, d), n) << y << "-" << m << "-" << d;
    int y2, m2, d2;
    CivilFromDays(n, y2, m2, d2);
    ASSERT_TRUE(y2 == y && m2 == m && d2 == d) << n << " gave " << y2 << "-" << m2 << "-" << d2;
    if (++d > DaysInMonth(y, m)) {
      d = 1;
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  // Far out in both directions, every 79207th day.
  for (int64_t k = -400000000; k < 400000000; k += 79207) {
    int yy, mm, dd;
    CivilFromDays(k, yy, mm, dd);
    // These samples reach over a million years either way, so negative years and years of more
    // than four digits pass through both functions.
    ASSERT_EQ(DaysFromCivil(yy, mm, dd), k);
    ASSERT_GE(mm, 1);
    ASSERT_LE(mm, 12);
    ASSERT_GE(dd, 1);
    ASSERT_LE(dd, DaysInMonth(yy, mm));
  }
}

TEST(FixedClockTest, AdvancesAcrossMidnightMonthAndYear) {
  struct Case {
    LocalDateTime start;
    double seconds;
    std::string expected;
  };
  // Fractions do not show: 1.5 seconds after 23:59:59 prints as 00:00:00. The last two rows add
  // the same 365 days, which reach New Year from 2021 but stop at 31 December in 2020, a year of
  // 366.
  const std::vector<Case> cases = {
      {At(2021, 3, 15, 23, 59, 59), 1, "2021-03-16T00:00:00"},
      {At(2021, 3, 31, 23, 59, 30), 45, "2021-04-01T00:00:15"},
      {At(2021, 12, 31, 23, 59, 59), 1.5, "2022-01-01T00:00:00"},
      {At(2020, 2, 28, 23, 0, 0), 3600, "2020-02-29T00:00:00"},
      {At(2021, 2, 28, 23, 0, 0), 3600, "2021-03-01T00:00:00"},
      {At(2021, 3, 1, 0, 0, 0), -1, "2021-02-28T23:59:59"},
      {At(2021, 1, 1, 0, 0, 0), 86400.0 * 365, "2022-01-01T00:00:00"},
      {At(2020, 1, 1, 0, 0, 0), 86400.0 * 365, "2020-12-31T00:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Str(c.start) + " + " + std::to_string(c.seconds));
    Clock clock;
    clock.SetFixed(c.start);
    EXPECT_TRUE(clock.IsFixed());
    EXPECT_EQ(Str(clock.Now()), Str(c.start));
    clock.Advance(c.seconds);
    EXPECT_EQ(Str(clock.Now()), c.expected);
  }
}

TEST(FixedClockTest, FrameStepsAddUpToWholeSeconds) {
  Clock clock;
  clock.SetFixed(At(2021, 12, 31, 23, 59, 58));
  // 1/60 has no exact binary form, so sixty steps may add up to slightly less than 1. The text
  // drops the fraction, so without an allowance for rounding the clock could still read 23:59:58.
  for (int i = 0; i < 60; ++i) clock.Advance(1.0 / 60.0);
  EXPECT_EQ(Str(clock.Now()), "2021-12-31T23:59:59");
  EXPECT_NEAR(clock.Now().fraction, 0.0, 1e-6);
  for (int i = 0; i < 30; ++i) clock.Advance(1.0 / 60.0);
  EXPECT_EQ(Str(clock.Now()), "2021-12-31T23:59:59");
  EXPECT_NEAR(clock.Now().fraction, 0.5, 1e-6);
  // An hour of frames stays on the second.
  for (int i = 0; i < 60 * 3600; ++i) clock.Advance(1.0 / 60.0);
  // 23:59:58 plus 1, 0.5 and 3600 seconds is 00:59:59.5, and the half second keeps small drift
  // away from a change of second.
  EXPECT_EQ(Str(clock.Now()), "2022-01-01T00:59:59");
}

TEST(FixedClockTest, UnixTimeAndOffsetOfAFixedClock) {
  Clock clock;
  clock.SetFixed(At(1970, 1, 2, 0, 0, 0));
  EXPECT_EQ(clock.UnixNow(), 86400.0);
  EXPECT_EQ(clock.UtcOffsetSeconds(), 0);
  // A quarter second is exact in binary, so plain equality is enough.
  clock.Advance(0.25);
  EXPECT_EQ(clock.UnixNow(), 86400.25);
  clock.SetFixed(At(2021, 3, 15, 10, 20, 30));
  EXPECT_EQ(clock.UnixNow(), 18701.0 * 86400 + 10 * 3600 + 20 * 60 + 30);
}

// A zone east of UTC, set through TZ; restored afterwards.
class SystemClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // POSIX zone strings count westward, so the minus sign puts this zone 2:30 ahead of UTC. The C
    // library rereads TZ on tzset.
    zone.emplace("TZ", "QQQ-02:30");
    tzset();
  }
  void TearDown() override {
    // The variable must be back before tzset runs; as a plain member it would be restored only
    // after TearDown.
    zone.reset();
    tzset();
  }
  std::optional<testkit::ScopedEnv> zone;
};

TEST_F(SystemClockTest, FollowsTheLocalZone) {
  Clock clock;
  clock.SetFixed(At(2000, 1, 1));
  clock.UseSystem();
  EXPECT_FALSE(clock.IsFixed());
  clock.Advance(3600);  // no effect on the system clock
  EXPECT_EQ(clock.UtcOffsetSeconds(), 2 * 3600 + 30 * 60);

  double unix = clock.UnixNow();
  // The two clock reads happen at different moments and std::time drops the fraction, hence the
  // tolerance.
  EXPECT_NEAR(unix, static_cast<double>(std::time(nullptr)), 2.0);
  LocalDateTime now = clock.Now();
  // Local civil time is UTC plus the offset.
  double civil = static_cast<double>(Clock::CivilSeconds(now)) + now.fraction;
  EXPECT_NEAR(civil - unix, 2 * 3600 + 30 * 60, 2.0);
  EXPECT_GE(now.fraction, 0.0);
  EXPECT_LT(now.fraction, 1.0);
}

TEST(ClockNamesTest, EnglishMonthNames) {
  const char* full[] = {"January", "February", "March",     "April",   "May",      "June",
                        "July",    "August",   "September", "October", "November", "December"};
  const char* brief[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) {
    EXPECT_STREQ(Clock::MonthName(m), full[m - 1]);
    EXPECT_STREQ(Clock::MonthShortName(m), brief[m - 1]);
  }
  // Months outside 1 to 12 give an empty string; EXPECT_STREQ would reject a null pointer here.
  for (int m : {0, 13, -1}) {
    EXPECT_STREQ(Clock::MonthName(m), "");
    EXPECT_STREQ(Clock::MonthShortName(m), "");
  }
}

TEST(ClockNamesTest, MonthLengths) {
  EXPECT_EQ(DaysInMonth(2021, 2), 28);
  EXPECT_EQ(DaysInMonth(2020, 2), 29);
  // Century years are leap years only when divisible by 400, so 1900 has 28 days and 2000 has 29.
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2021, 4), 30);
  EXPECT_EQ(DaysInMonth(2021, 12), 31);
  EXPECT_EQ(DaysInMonth(2021, 13), 0);
}

TEST(ClockSecondsTest, CivilSecondsRoundTrip) {
  for (const char* text : {"1970-01-01T00:00:00", "1969-12-31T23:59:59", "2021-03-15T10:20:30",
                           "1600-02-29T12:00:01", "9999-12-31T23:59:59"}) {
    LocalDateTime t;
    ASSERT_TRUE(Clock::Parse(text, t));
    EXPECT_EQ(Str(Clock::FromCivilSeconds(Clock::CivilSeconds(t))), text);
  }
  // Seconds before 1970 are negative, without a gap at zero.
  EXPECT_EQ(Clock::CivilSeconds(At(1969, 12, 31, 23, 59, 59)), -1);
}

}  // namespace
