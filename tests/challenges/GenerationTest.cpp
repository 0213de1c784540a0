// The day's three challenges: the text of the day's random number, the start positions, the
// exclusion stepping, and every date from 2000 to 2100 against the reference file.
#include <gtest/gtest.h>
#include <rapidcheck.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "challenges/GameTarget.h"
#include "challenges/GameTargetManager.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "frame/CommonUtils.h"

namespace {

using challenges::GameTarget;
using challenges::GameTargetManager;
using challenges::GameTargetType;
using Date = NexmoorFramework::TimeTool::Date;
using NexmoorFramework::CommonUtils;

// Checks how a date becomes the day's three challenges, one for each difficulty from 0 to 2. The
// date gives a seed, the seed a fixed random number, and two digits of that number's text, modulo
// 18, give a start position. From there a walk in steps of 3 passes over the kinds already handed
// out that day. The tests look at these stages one by one and also compare the whole path with
// rows parsed from the reference file. They share one manager, whose catalogue is built on first
// use and rebuilt in the middle of one test.
constexpr GameTargetType N = GameTargetType::NumberTarget;
constexpr GameTargetType T = GameTargetType::TimeLimitedTarget;
constexpr GameTargetType S = GameTargetType::SurvivalTarget;
constexpr GameTargetType U = GameTargetType::UpMoreRowsOneTime;

// One row of the reference file. The line number is kept for failure messages only; start holds
// the positions before the exclusions and chosen those after them, both indexed by difficulty.
struct DayRow {
  int line = 0;
  std::string key;
  int seed = 0;
  std::string text;
  int start[3] = {};
  int chosen[3] = {};
};

// The whole reference file, read once.
const std::vector<DayRow>& Reference() {
  // A function-local static runs the lambda on the first call only, so later tests reuse the
  // parsed rows instead of reading the file again.
  static const std::vector<DayRow> rows = [] {
    std::vector<DayRow> out;
    std::ifstream in(QUORBIT_DATA_FILE);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      // Skipped lines still count in n, so the reported number matches what an editor shows.
      if (line.empty() || line[0] == '#') continue;
      std::istringstream f(line);
      DayRow r;
      r.line = n;
      // Start and chosen alternate in the file, difficulty by difficulty. The random number is
      // read as a string because its exact characters are compared, not its value.
      f >> r.key >> r.seed >> r.text >> r.start[0] >> r.chosen[0] >> r.start[1] >> r.chosen[1] >>
          r.start[2] >> r.chosen[2];
      // The file holds printf's own text; the game writes the exponent letter in capitals.
      std::replace(r.text.begin(), r.text.end(), 'e', 'E');
      // A row that fails to parse is kept under a key longer than 8 characters, so the coverage
      // test stops on it and prints its line number instead of the row silently vanishing.
      if (!f) r.key = "unreadable line " + std::to_string(n);
      out.push_back(r);
    }
    return out;
  }();
  return rows;
}

// Splits a YYYYMMDD key by position: "20210315" gives 2021, 3 and 15.
Date DateOf(const std::string& key) {
  return Date(std::stoi(key.substr(0, 4)), std::stoi(key.substr(4, 2)), std::stoi(key.substr(6, 2)));
}

GameTargetManager* Manager() {
  auto* m = GameTargetManager::Instance();
  // The manager is a singleton shared by the tests here, so the catalogue is built only if nothing
  // has built it before.
  if (!m->targetSeed) m->Init();
  return m;
}

TEST(ChallengeGenerationTest, ReferenceFileCoversEveryDayFrom2000To2100) {
  const auto& rows = Reference();
  // 101 years of 365 days are 36865, plus 25 leap days from 2000 to 2096; 2100 is no leap year.
  // The check must stop the test, because rows.back() below needs a row.
  ASSERT_EQ(rows.size(), 36890u) << "cannot read " << QUORBIT_DATA_FILE;
  int64_t day = engine::DaysFromCivil(2000, 1, 1);
  for (const DayRow& r : rows) {
    ASSERT_EQ(r.key.size(), 8u) << r.key;
    Date d = DateOf(r.key);
    // Comparing with a running day number catches a gap, a repeated date and a wrong order alike,
    // which the row count alone would not.
    ASSERT_EQ(engine::DaysFromCivil(d.Year, d.Month, d.Day), day) << r.key;
    ++day;
  }
  EXPECT_EQ(rows.back().key, "21001231");
}

// Every date: the seed, the text of its random number, the three start positions, and the
// three positions after the exclusions.
TEST(ChallengeGenerationTest, EveryDateMatchesTheReference) {
  GameTargetManager* m = Manager();
  int wrong = 0;
  for (const DayRow& r : Reference()) {
    Date d = DateOf(r.key);
    std::string text = GameTargetManager::RandomText(CommonUtils::GetFixedRandom(d));
    // A chosen entry stays -1 when the day has no record for that difficulty, so it cannot pass
    // for a real position.
    int start[3], chosen[3] = {-1, -1, -1};
    for (int k = 0; k < 3; ++k) start[k] = m->GetRandomSeed(text, k);
    std::vector<GameTarget*> day = m->GenerateDayTargets(d);
    for (int k = 0; k < 3 && k < static_cast<int>(day.size()); ++k)
      if (day[static_cast<size_t>(k)]) chosen[k] = day[static_cast<size_t>(k)]->index;
    bool ok = CommonUtils::FixedSeed(d) == r.seed && text == r.text && day.size() == 3;
    for (int k = 0; k < 3; ++k) ok = ok && start[k] == r.start[k] && chosen[k] == r.chosen[k];
    // The counter goes up for each wrong date, but only the first ten are printed, so one broken
    // stage does not flood the output with thousands of rows.
    if (!ok && ++wrong <= 10)
      ADD_FAILURE() << "line " << r.line << " " << r.key << ": seed " << CommonUtils::FixedSeed(d) << " text "
                    << text << " starts " << start[0] << " " << start[1] << " " << start[2] << " chosen "
                    << chosen[0] << " " << chosen[1] << " " << chosen[2] << "; file: " << r.seed << " "
                    << r.text << " " << r.start[0] << " " << r.start[1] << " " << r.start[2] << " / "
                    << r.chosen[0] << " " << r.chosen[1] << " " << r.chosen[2];
  }
  EXPECT_EQ(wrong, 0);
}

// Other orders, repeated calls and a rebuilt catalogue give the same choices.
TEST(ChallengeGenerationTest, ChoiceDependsOnTheDateAlone) {
  GameTargetManager* m = Manager();
  const auto& rows = Reference();
  ASSERT_FALSE(rows.empty());
  int wrong = 0;
  for (size_t i = rows.size(); i-- > 0;) {
    // The rebuild comes before the targets are fetched, so no pointer taken from the earlier
    // catalogue is used after it.
    if (i % 97 == 0) m->Init();
    // 7919 is prime and does not divide 36890, so the product modulo the row count visits each row
    // exactly once in scattered order: i = 2 gives row 15838, i = 1 row 7919, i = 0 row 0.
    const DayRow& r = rows[(i * 7919) % rows.size()];
    for (int repeat = 0; repeat < 2; ++repeat) {
      std::vector<GameTarget*> day = m->GenerateDayTargets(DateOf(r.key));
      for (int k = 0; k < 3; ++k)
        if (!day[static_cast<size_t>(k)] || day[static_cast<size_t>(k)]->index != r.chosen[k]) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0);
}

TEST(ChallengeGenerationTest, RandomNumberText) {
  struct Case {
    double value;
    const char* text;
  };
  // The text has up to 15 significant digits without trailing zeros. A small value switches to an
  // exponent with a capital E and two digits, which matters because digits are later picked by
  // their place in the text.
  for (const Case& c :
       {Case{0.235344451247542, "0.235344451247542"}, Case{0.00288517752778716, "0.00288517752778716"},
        Case{0.5, "0.5"}, Case{0.25, "0.25"}, Case{0.0000123456789012345, "1.23456789012345E-05"},
        Case{0, "0"}})
    EXPECT_EQ(GameTargetManager::RandomText(c.value), c.text);
}

struct Example {
  Date date;
  int seed;
  const char* text;
  std::vector<int> tried[3];  // positions looked at per difficulty, the chosen one last
};

// The worked dates: a start position, and where the exclusions moved it.
TEST(ChallengeGenerationTest, KnownDates) {
  // For 15 March 2021 the digit pairs after the first two decimals are 53, 44 and 45; modulo 18
  // they give the starts 17, 8 and 9. The third start has a kind already used that day, so it
  // moves on to 12.
  const std::vector<Example> examples = {
      {Date(2020, 3, 1), 767694, "0.00288517752778716", {{10}, {13, 16}, {17, 2}}},
      {Date(2021, 1, 1), 768012, "0.277771925097113", {{5}, {17}, {2, 5, 8}}},
      {Date(2021, 3, 15), 768088, "0.235344451247542", {{17}, {8}, {9, 12}}},
      {Date(2024, 2, 29), 769211, "0.457519612406031", {{3}, {1, 4, 7}, {7, 10}}},
      {Date(2030, 12, 31), 771803, "0.960232811499736", {{2}, {14}, {9}}},
  };
  GameTargetManager* m = Manager();
  for (const Example& e : examples) {
    SCOPED_TRACE(e.date.ToString());
    EXPECT_EQ(CommonUtils::FixedSeed(e.date), e.seed);
    std::string text = GameTargetManager::RandomText(CommonUtils::GetFixedRandom(e.date));
    EXPECT_EQ(text, e.text);
    // Grows by one kind per difficulty, which repeats what the day's generation has to do:
    // difficulty 0 is chosen freely, 1 avoids one kind and 2 avoids two.
    std::vector<GameTargetType> avoid;
    std::vector<GameTarget*> day = m->GenerateDayTargets(e.date);
    ASSERT_EQ(day.size(), 3u);
    for (int k = 0; k < 3; ++k) {
      std::vector<int> tried;
      int pos = m->FindPosition(k, m->GetRandomSeed(text, k), avoid, &tried);
      EXPECT_EQ(tried, e.tried[k]) << "difficulty " << k;
      ASSERT_NE(day[static_cast<size_t>(k)], nullptr);
      EXPECT_EQ(day[static_cast<size_t>(k)]->index, pos);
      // Compares pointers: asking for a single difficulty with the same exclusions must give the
      // very same record as asking for the whole day.
      EXPECT_EQ(day[static_cast<size_t>(k)], m->GenerateTarget(k, e.date, avoid));
      avoid.push_back(day[static_cast<size_t>(k)]->targetType);
    }
    // Three kinds, so three positions: a day's results are told apart by position alone.
    EXPECT_NE(day[0]->targetType, day[1]->targetType);
    EXPECT_NE(day[0]->targetType, day[2]->targetType);
    EXPECT_NE(day[1]->targetType, day[2]->targetType);
  }
}

TEST(ChallengeGenerationTest, FifteenthOfMarch2021HandsOutTheTemplatesThemselves) {
  GameTargetManager* m = Manager();
  std::vector<GameTarget*> day = m->GenerateDayTargets(Date(2021, 3, 15));
  ASSERT_EQ(day.size(), 3u);
  // The returned records are the catalogue's own objects, not copies, so writing to one would
  // change the template for other dates too.
  EXPECT_EQ(day[0], m->GetTargetByIndex(0, 17));
  EXPECT_EQ(day[1], m->GetTargetByIndex(1, 8));
  EXPECT_EQ(day[2], m->GetTargetByIndex(2, 12));
  EXPECT_EQ(day[0]->targetType, U);
  EXPECT_EQ(day[0]->targetNumber, 21);
  EXPECT_EQ(day[0]->timeScale, 1.6f);
  EXPECT_EQ(day[1]->targetType, T);
  EXPECT_EQ(day[1]->targetTime, 180.0f);
  EXPECT_EQ(day[2]->targetType, S);
  EXPECT_EQ(day[2]->targetCount, 2);
  EXPECT_EQ(day[2]->upRowCount, 2);
}

TEST(ChallengeGenerationTest, ExclusionStepping) {
  struct Case {
    int diffculty, start;
    std::vector<GameTargetType> avoid;
    std::vector<int> tried;
  };
  // Steps wrap at 18, so 16 is followed by 1 and 17 by 2. The last position in each list is the
  // accepted one; those before it hold an excluded kind.
  const std::vector<Case> cases = {
      {0, 0, {N, T}, {0, 3, 6, 9, 12}},
      {1, 7, {}, {7}},  // a duplicated template is kept when nothing is excluded
      {2, 11, {}, {11}},
      {0, 7, {T}, {7, 10}},
      {1, 16, {U, N}, {16, 1, 4, 7}},
      {2, 13, {S, U, N}, {13, 16, 1, 4, 7}},
      {0, 0, {N, T, S}, {0, 3, 6, 9, 12, 15}},
      {2, 17, {U}, {17, 2}},
  };
  GameTargetManager* m = Manager();
  for (const Case& c : cases) {
    std::vector<int> tried;
    int pos = m->FindPosition(c.diffculty, c.start, c.avoid, &tried);
    EXPECT_EQ(tried, c.tried) << "difficulty " << c.diffculty << " start " << c.start;
    EXPECT_EQ(pos, c.tried.back());
  }
}

TEST(ChallengeGenerationTest, InvalidDifficultyGivesNoRecord) {
  GameTargetManager* m = Manager();
  // Only 0, 1 and 2 are difficulties; values on either side give null rather than an index outside
  // the catalogue.
  for (int d : {3, -1, 100}) EXPECT_EQ(m->GenerateTarget(d, Date(2021, 3, 15), {}), nullptr) << d;
}

// Steps of 3 over 18 positions come back to the start after six, so with no kind allowed the walk
// needs an end of its own. It reports this in the log and returns null.
TEST(ChallengeGenerationTest, ExcludingEveryKindEndsWithoutARecord) {
  GameTargetManager* m = Manager();
  engine::Log::ClearCapture();
  EXPECT_EQ(m->GenerateTarget(1, Date(2021, 3, 15), {N, T, S, U}), nullptr);
  EXPECT_FALSE(engine::Log::Captured().empty());
}

TEST(ChallengeGenerationTest, TextWithoutDigitsWhereTheyAreReadGivesPositionZero) {
  GameTargetManager* m = Manager();
  engine::Log::ClearCapture();
  EXPECT_EQ(m->GetRandomSeed("0.12ab345678", 0), 0);
  EXPECT_EQ(m->GetRandomSeed("0.1234567", 2), 0);  // too short for the hard digits
  EXPECT_EQ(m->GetRandomSeed("0.5", 0), 0);
  // One log entry for each of the three unreadable texts; the count is taken before the two
  // readable ones below.
  EXPECT_EQ(engine::Log::Captured().size(), 3u);
  // Digits are taken from the text as it stands, exponent form or not: characters 4 and 5 are
  // "45", giving 9, although the value itself is far below 0.1.
  EXPECT_EQ(m->GetRandomSeed("1.23456789012345E-05", 0), 45 % 18);
  EXPECT_EQ(m->GetRandomSeed("0.12345699", 2), 99 % 18);
}

// Any start and any exclusion of up to three kinds: the first position of the 3-step walk
// whose kind is allowed, found within four steps when at most two kinds are out.
TEST(ChallengeGenerationTest, SteppingProperty) {
  GameTargetManager* m = Manager();
  const bool ok = rc::check("first allowed position of the walk", [m] {
    int diffculty = *rc::gen::inRange(0, 3);
    int start = *rc::gen::inRange(0, 18);
    std::vector<GameTargetType> kinds = {N, T, S, U};
    // Bit k of the mask excludes kinds[k], so 5 excludes N and S. The upper bound of inRange is
    // exclusive, and mask 15 is discarded below because it leaves no kind to find.
    auto avoidMask = *rc::gen::inRange(0, 16);
    RC_PRE(avoidMask != 15);
    std::vector<GameTargetType> avoid;
    for (int k = 0; k < 4; ++k)
      if (avoidMask & (1 << k)) avoid.push_back(kinds[static_cast<size_t>(k)]);
    std::vector<int> tried;
    int pos = m->FindPosition(diffculty, start, avoid, &tried);
    // Must hold with three kinds excluded too, so each kind has to occur in each of the three
    // separate 3-step cycles of a difficulty. A catalogue change that breaks this spread leaves
    // some days without a challenge.
    RC_ASSERT(pos >= 0);
    RC_ASSERT(tried.back() == pos);
    auto avoided = [&](int p) {
      GameTargetType t = m->GetTargetByIndex(diffculty, p)->targetType;
      return std::find(avoid.begin(), avoid.end(), t) != avoid.end();
    };
    RC_ASSERT(!avoided(pos));
    for (size_t i = 0; i < tried.size(); ++i) {
      RC_ASSERT(tried[i] == (start + 3 * static_cast<int>(i)) % 18);
      // Each position before the last must have been excluded; together with the check on pos this
      // proves that the walk stopped at the first allowed one.
      if (i + 1 < tried.size()) RC_ASSERT(avoided(tried[i]));
    }
    if (avoid.size() <= 2) RC_ASSERT(tried.size() <= 5u);
  });
  // rc::check only returns whether the property held, so the result has to be handed to gtest to
  // fail the test.
  EXPECT_TRUE(ok);
}

}  // namespace
