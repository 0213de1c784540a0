// The table of challenge kinds: one row for each stored kind, names and analytics events unique and
// spelled as the event store already holds them, no row for a damaged value.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "challenges/ChallengeKinds.h"

namespace {

using challenges::ChallengeKind;
using challenges::FindKind;
using challenges::GameTargetType;

TEST(ChallengeKindsTest, EveryStoredKindUpToTheLastHasItsOwnRow) {
  const int last = static_cast<int>(challenges::kLastGameTargetType);
  ASSERT_EQ(challenges::AllKinds().size(), static_cast<size_t>(last) + 1);
  for (int i = 0; i <= last; ++i) {
    const ChallengeKind* k = FindKind(static_cast<GameTargetType>(i));
    ASSERT_NE(k, nullptr) << i;
    EXPECT_EQ(static_cast<int>(k->type), i);
  }
  for (int damaged : {-1, last + 1, 1000}) {
    EXPECT_EQ(FindKind(static_cast<GameTargetType>(damaged)), nullptr) << damaged;
    EXPECT_FALSE(challenges::IsTimedKind(static_cast<GameTargetType>(damaged))) << damaged;
  }
}

TEST(ChallengeKindsTest, NamesAndEventsAreUniqueAcrossKinds) {
  std::set<std::string> names, events;
  for (const ChallengeKind& k : challenges::AllKinds()) {
    EXPECT_TRUE(names.insert(k.name).second) << k.name;
    for (const std::string& e : {k.StartEvent(), k.FinishEvent(), k.FailEvent()})
      EXPECT_TRUE(events.insert(e).second) << k.name << ": " << e;
  }
}

// These names are already in the analytics store of players; a row may not rename them.
TEST(ChallengeKindsTest, EventNamesAreTheOnesAlreadyRecorded) {
  struct Case {
    GameTargetType type;
    const char *name, *start, *finish, *fail;
  };
  const Case cases[] = {
      {GameTargetType::NumberTarget, "NumberTarget", "StartNumberC", "FinishNumberC", "FailNumberC"},
      {GameTargetType::TimeLimitedTarget, "TimeLimitedTarget", "StartTimeLimitedC", "FinishTimeLimitedC",
       "FailTimeLimitedC"},
      {GameTargetType::SurvivalTarget, "SurvivalTarget", "StartSurvivalC", "FinishSurvivalC",
       "FailSurvivalC"},
      {GameTargetType::UpMoreRowsOneTime, "UpMoreRowsOneTime", "StartUpTwoLinesC", "FinishUpTwoLinesC",
       "FailUpTwoLinesC"},
  };
  ASSERT_EQ(std::size(cases), challenges::AllKinds().size());
  for (const Case& c : cases) {
    const ChallengeKind* k = FindKind(c.type);
    ASSERT_NE(k, nullptr) << c.name;
    EXPECT_STREQ(k->name, c.name);
    EXPECT_EQ(k->StartEvent(), c.start);
    EXPECT_EQ(k->FinishEvent(), c.finish);
    EXPECT_EQ(k->FailEvent(), c.fail);
  }
}

}  // namespace
