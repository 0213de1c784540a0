// The challenge record, its builder and the catalogue of 54 templates: every field of every
// template, the numbering, the lookups at and beyond the ends, and rebuilding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "challenges/GameTarget.h"
#include "challenges/GameTargetBuilder.h"
#include "challenges/GameTargetManager.h"
#include "challenges/GameTargetSeed.h"

namespace {

using challenges::GameTarget;
using challenges::GameTargetBuilder;
using challenges::GameTargetSeed;
using challenges::GameTargetType;

constexpr GameTargetType N = GameTargetType::NumberTarget;
constexpr GameTargetType T = GameTargetType::TimeLimitedTarget;
constexpr GameTargetType S = GameTargetType::SurvivalTarget;
constexpr GameTargetType U = GameTargetType::UpMoreRowsOneTime;

// What a template must hold; the fields a kind does not set keep the record's initial values.
struct Want {
  // These two have no default, so each helper below must give them. Num(20, 4) leaves the rest at
  // time 300, scale 1 and one row.
  int number, count;
  float time = 300.0f;
  float scale = 1.0f;
  int rows = 1;
};
Want Num(int n, int c) {
  return {n, c};
}
Want Timed(int n, int c, float t) {
  return {n, c, t};
}
// Members are filled in declaration order, so the initial time of 300 has to be spelled out to
// reach scale and rows.
Want Paced(int n, int c, float s, int r) {
  return {n, c, 300.0f, s, r};
}

// One position in the catalogue. The kind is held once because the three difficulties share it at
// each position; only the numbers differ.
struct Row {
  GameTargetType kind;
  Want easy, normal, hard;
};

// A row's place here is the position looked up in all three lists, so the order matters: moving a
// row changes what the tests expect. Rows 7 and 8 are equal on purpose, and so are rows 10 and 11.
const std::vector<Row> kTable = {
    {N, Num(20, 4), Num(21, 4), Num(22, 4)},
    {N, Num(20, 3), Num(21, 3), Num(22, 3)},
    {N, Num(21, 2), Num(22, 2), Num(23, 2)},
    {N, Num(22, 2), Num(23, 2), Num(24, 2)},
    {N, Num(22, 1), Num(23, 1), Num(24, 1)},
    {N, Num(23, 1), Num(24, 1), Num(25, 1)},
    {T, Timed(19, 1, 120), Timed(20, 1, 180), Timed(21, 1, 240)},
    {T, Timed(20, 1, 120), Timed(21, 1, 180), Timed(22, 1, 240)},
    {T, Timed(20, 1, 120), Timed(21, 1, 180), Timed(22, 1, 240)},
    {T, Timed(21, 1, 180), Timed(22, 1, 240), Timed(23, 1, 300)},
    {S, Paced(20, 1, 1.0f, 1), Paced(21, 1, 1.0f, 1), Paced(21, 1, 1.7f, 2)},
    {S, Paced(20, 1, 1.0f, 1), Paced(21, 1, 1.0f, 1), Paced(21, 1, 1.7f, 2)},
    {S, Paced(20, 2, 1.0f, 1), Paced(21, 2, 1.0f, 1), Paced(21, 2, 1.6f, 2)},
    {S, Paced(21, 1, 1.0f, 1), Paced(22, 1, 1.0f, 1), Paced(22, 2, 1.6f, 2)},
    {U, Paced(20, 1, 1.7f, 2), Paced(21, 1, 1.6f, 2), Paced(22, 1, 1.6f, 2)},
    {U, Paced(20, 2, 1.7f, 2), Paced(21, 2, 1.6f, 2), Paced(22, 2, 1.6f, 2)},
    {U, Paced(20, 2, 1.6f, 2), Paced(21, 2, 1.5f, 2), Paced(22, 2, 1.5f, 2)},
    {U, Paced(21, 1, 1.6f, 2), Paced(22, 1, 1.5f, 2), Paced(23, 1, 1.5f, 2)},
};

// Exact comparisons, floats included: the time scales are the nearest single-precision values.
void ExpectTemplate(const GameTarget* t, GameTargetType kind, const Want& w, int diffculty, int index) {
  // This helper runs for many templates, so the trace tells which one a failure belongs to.
  SCOPED_TRACE("difficulty " + std::to_string(diffculty) + " position " + std::to_string(index));
  // A fatal failure leaves only this function, which keeps the lines below from dereferencing null
  // while the caller goes on to its next template.
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->targetType, kind);
  EXPECT_EQ(t->targetNumber, w.number);
  EXPECT_EQ(t->targetCount, w.count);
  EXPECT_EQ(t->targetTime, w.time);
  EXPECT_EQ(t->timeScale, w.scale);
  EXPECT_EQ(t->upRowCount, w.rows);
  // Want has no member for this one: no kind of template changes it from its initial value.
  EXPECT_EQ(t->speedScale, 1.0f);
  EXPECT_EQ(t->diffculty, diffculty);
  EXPECT_EQ(t->index, index);
  EXPECT_EQ(t->dateKey, "");
}

void ExpectCatalogue(const GameTargetSeed& seed) {
  // Guards the fixed bound of 18 in the loop, which would otherwise read past a shortened table.
  // 18 rows at three difficulties make the 54 templates.
  ASSERT_EQ(kTable.size(), 18u);
  for (int i = 0; i < 18; ++i) {
    const Row& r = kTable[static_cast<size_t>(i)];
    ExpectTemplate(seed.GetEasy(i), r.kind, r.easy, 0, i);
    ExpectTemplate(seed.GetNormal(i), r.kind, r.normal, 1, i);
    ExpectTemplate(seed.GetHard(i), r.kind, r.hard, 2, i);
  }
}

TEST(GameTargetTest, FreshRecordHoldsTheInitialValues) {
  GameTarget t;
  EXPECT_EQ(t.targetType, N);
  EXPECT_EQ(t.targetNumber, 20);
  EXPECT_EQ(t.targetCount, 3);
  EXPECT_EQ(t.targetTime, 300.0f);
  EXPECT_EQ(t.upRowCount, 1);
  EXPECT_EQ(t.speedScale, 1.0f);
  EXPECT_EQ(t.timeScale, 1.0f);
  EXPECT_EQ(t.diffculty, 0);
  EXPECT_EQ(t.index, 0);
  EXPECT_EQ(t.dateKey, "");
}

TEST(GameTargetTest, NamesOfTheKindsAndOfAnUnknownOne) {
  struct Case {
    int kind;
    const char* name;
  };
  // 4 and -1 match no enumerator. Their name is empty, yet ToString still adds its suffix, so the
  // result is just " => XXX".
  for (const Case& c : {Case{0, "NumberTarget"}, Case{1, "TimeLimitedTarget"}, Case{2, "SurvivalTarget"},
                        Case{3, "UpMoreRowsOneTime"}, Case{4, ""}, Case{-1, ""}}) {
    GameTarget t;
    t.targetType = static_cast<GameTargetType>(c.kind);
    EXPECT_EQ(t.GetChallengeName(), c.name) << c.kind;
    EXPECT_EQ(t.ToString(), std::string(c.name) + " => XXX") << c.kind;
  }
}

TEST(GameTargetTest, KindsAreStoredAsTheirNumbers) {
  EXPECT_EQ(static_cast<int>(N), 0);
  EXPECT_EQ(static_cast<int>(T), 1);
  EXPECT_EQ(static_cast<int>(S), 2);
  EXPECT_EQ(static_cast<int>(U), 3);
  // Checked while compiling, so a change of the enum's size stops the build instead of failing a
  // run.
  static_assert(sizeof(GameTargetType) == 4, "stored as a 32-bit integer");
}

TEST(GameTargetBuilderTest, EachOperationSetsOnlyItsOwnFields) {
  // One builder makes all four records in turn, so a setting carried over from an earlier call
  // would show. The 240 seconds of the timed record, for instance, must not reach the survival
  // record, which expects 300.
  GameTargetBuilder b;
  struct Case {
    const char* what;
    GameTarget made;
    GameTargetType kind;
    Want want;
  };
  const std::vector<Case> cases = {
      {"number", b.CreateNumberTarget(23, 2), N, Num(23, 2)},
      {"timed", b.CreateTimeLimitedTarget(21, 1, 240.0f), T, Timed(21, 1, 240)},
      {"survival", b.CreateSurvivalTarget(22, 2, 1.6f, 2), S, Paced(22, 2, 1.6f, 2)},
      {"more rows", b.CreateUpMoreRowTarget(20, 1, 1.7f, 3), U, Paced(20, 1, 1.7f, 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made directly, a record is numbered 0 of the easy list and offered for no day.
    ExpectTemplate(&c.made, c.kind, c.want, 0, 0);
  }
}

TEST(GameTargetSeedTest, EveryTemplateOfTheThreeLists) {
  GameTargetSeed seed(std::make_shared<GameTargetBuilder>());
  ExpectCatalogue(seed);
}

TEST(GameTargetSeedTest, KindsSitInFixedPositionGroups) {
  GameTargetSeed seed(std::make_shared<GameTargetBuilder>());
  // Reads the lists themselves, not the Get lookups, so the stored order is checked on its own.
  for (auto* list : {&seed.easySeedList, &seed.normalSeedList, &seed.hardSeedList}) {
    ASSERT_EQ(list->size(), 18u);
    for (int i = 0; i < 18; ++i) {
      // The kinds fill positions 0-5, 6-9, 10-13 and 14-17. Position 9 is thus still time-limited
      // and 10 is the first survival one.
      GameTargetType want = i < 6 ? N : i < 10 ? T : i < 14 ? S : U;
      EXPECT_EQ((*list)[static_cast<size_t>(i)]->targetType, want) << i;
    }
  }
}

TEST(GameTargetSeedTest, DuplicatedTemplatesAreSeparateRecords) {
  GameTargetSeed seed(std::make_shared<GameTargetBuilder>());
  // Each value is the first of two equal neighbours, so 7 is compared with 8 and 10 with 11.
  for (int pair : {7, 10}) {
    GameTarget* a = seed.GetNormal(pair);
    GameTarget* b = seed.GetNormal(pair + 1);
    ASSERT_TRUE(a && b);
    // Records can be written to, as later tests do with dateKey. If two positions shared one
    // record, a write through one would appear at the other.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->targetNumber, b->targetNumber);
    EXPECT_EQ(a->timeScale, b->timeScale);
    EXPECT_EQ(b->index, pair + 1);
  }
}

TEST(GameTargetSeedTest, CountsAndLookupsOutsideTheLists) {
  GameTargetSeed seed(std::make_shared<GameTargetBuilder>());
  struct Count {
    int diffculty, count;
  };
  // A difficulty outside 0 to 2 has a count of 0.
  for (const Count& c : {Count{0, 18}, Count{1, 18}, Count{2, 18}, Count{3, 0}, Count{-1, 0}})
    EXPECT_EQ(seed.GetSeedCount(c.diffculty), c.count) << c.diffculty;
  // -1 and 18 are the nearest positions outside the valid range 0 to 17.
  for (int index : {-1, 18, 1000}) {
    EXPECT_EQ(seed.GetEasy(index), nullptr) << index;
    EXPECT_EQ(seed.GetNormal(index), nullptr) << index;
    EXPECT_EQ(seed.GetHard(index), nullptr) << index;
  }
  GameTarget* last = seed.GetHard(17);
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->targetNumber, 23);
  EXPECT_EQ(last->targetCount, 1);
  EXPECT_EQ(last->timeScale, 1.5f);
  EXPECT_EQ(last->upRowCount, 2);
}

TEST(GameTargetSeedTest, RebuildingGivesNewRecordsOfTheSameContent) {
  GameTargetSeed seed(std::make_shared<GameTargetBuilder>());
  GameTarget* before = seed.GetEasy(17);
  // Marks the old record, so that a rebuild which reused it could be told apart from one that made
  // a new one.
  before->dateKey = "20210315";
  // The constructor has already filled the lists, so this is a second fill. It must replace them:
  // if it appended, position 17 would still give the old record.
  seed.CreateSeedList();
  GameTarget* after = seed.GetEasy(17);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->dateKey, "");
  ExpectCatalogue(seed);
  // A record handed out before stays readable as it was.
  EXPECT_EQ(before->dateKey, "20210315");
  // 21 is the easy number in the last row of kTable.
  EXPECT_EQ(before->targetNumber, 21);
}

TEST(GameTargetManagerTest, LookupByDifficultyAndPosition) {
  auto* m = challenges::GameTargetManager::Instance();
  // Instance() hands out a shared object, so each manager test calls Init() itself and does not
  // depend on which test ran first.
  m->Init();
  ASSERT_TRUE(m->targetSeed && m->targetBuilder);
  // The seed must hold the manager's own builder, not another one with the same behaviour.
  EXPECT_EQ(m->targetSeed->targetBuilder, m->targetBuilder);
  for (int i = 0; i < 18; ++i) {
    // Compares addresses: the manager must return the seed's own record, not an equal copy.
    EXPECT_EQ(m->GetTargetByIndex(0, i), m->targetSeed->GetEasy(i));
    EXPECT_EQ(m->GetTargetByIndex(1, i), m->targetSeed->GetNormal(i));
    EXPECT_EQ(m->GetTargetByIndex(2, i), m->targetSeed->GetHard(i));
  }
  // The first two lookups fail on the difficulty alone, the third on the position alone.
  EXPECT_EQ(m->GetTargetByIndex(3, 0), nullptr);
  EXPECT_EQ(m->GetTargetByIndex(-1, 0), nullptr);
  EXPECT_EQ(m->GetTargetByIndex(1, 18), nullptr);
}

TEST(GameTargetManagerTest, SecondInitReplacesTheCatalogueWithAnEqualOne) {
  auto* m = challenges::GameTargetManager::Instance();
  m->Init();
  GameTarget* old = m->GetTargetByIndex(2, 12);
  // The mark must stay with the old record. ExpectCatalogue below wants an empty dateKey
  // everywhere, so a record kept through the second Init() would fail there.
  old->dateKey = "20300101";
  m->Init();
  EXPECT_NE(m->GetTargetByIndex(2, 12), old);
  ExpectCatalogue(*m->targetSeed);
  EXPECT_EQ(old->dateKey, "20300101");  // still a live record
}

}  // namespace
