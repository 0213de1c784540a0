// The time bar's warning: the last seconds before a rise that would find the top row taken.
#include "tests/board/BoardFixture.h"

namespace boardtest {
namespace {

using TimeBarTest = BoardTest;

const engine::Color kRest{0.55f, 0.94f, 0.54f, 1};

// Column 0 filled to the top row, or only its lowest two cells.
const std::vector<std::string> kTopTaken = {
    " 8  .  .  .  .  .", " 7  .  .  .  .  .", " 6  .  .  .  .  .", " 5  .  .  .  .  .",
    " 4  .  .  .  .  .", " 3  .  .  .  .  .", " 2  .  .  .  .  .", " 1  .  .  .  .  .",
};
const std::vector<std::string> kTopFree = {" 2  .  .  .  .  .", " 1  .  .  .  .  ."};

TEST_F(TimeBarTest, TheBarWarnsOnlyInTheLastThreeSecondsBeforeARiseThatWouldFindTheTopRowTaken) {
  struct Case {
    const char* what;
    bool topTaken;
    float secondsLeft;
    bool warns;
  } cases[] = {
      {"top row free, 5 s left", false, 5.0f, false},   {"top row free, 2.9 s left", false, 2.9f, false},
      {"top row free, 0.5 s left", false, 0.5f, false}, {"top row taken, 5 s left", true, 5.0f, false},
      {"top row taken, 3.2 s left", true, 3.2f, false}, {"top row taken, 2.9 s left", true, 2.9f, true},
      {"top row taken, 0.5 s left", true, 0.5f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.topTaken ? kTopTaken : kTopFree);
    auto* bar = logic->img_TimeProgress->GetComponent<engine::Image>();
    logic->newLevelTimer = 13;
    logic->curLevelTimer = 13 - c.secondsLeft - kDt;
    eng->Tick(kDt);
    const engine::Color warning{1.0f, 0.36f, 0.26f, 1.0f};
    if (c.warns)
      EXPECT_EQ(bar->color, warning);
    else
      EXPECT_EQ(bar->color, engine::Color{}) << "the layout's colour, untouched";
    TearDown();
    SetUp();
  }
}

TEST_F(TimeBarTest, TheWarningEndsWhenTheTopRowIsFreedAndTheLaidOutColourReturns) {
  Open(kTopTaken);
  auto* bar = logic->img_TimeProgress->GetComponent<engine::Image>();
  logic->timeBarRestColor = engine::Color{0, 0, 0, -1};
  bar->color = kRest;
  logic->newLevelTimer = 13;
  logic->curLevelTimer = 11;
  eng->Tick(kDt);
  EXPECT_FALSE(bar->color == kRest) << "warning with 2 s left";
  Layout(kTopFree);
  eng->Tick(kDt);
  EXPECT_EQ(bar->color, kRest);
}

}  // namespace
}  // namespace boardtest
