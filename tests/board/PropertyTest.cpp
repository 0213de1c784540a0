// Random boards with links, random drags, releases, rises and merges: after every frame the
// board model is consistent, links stay between orthogonal neighbours on both sides, blocks at
// rest sit at their cells' centres, and the sum of 2^n is conserved.
#include <rapidcheck.h>

#include <cstdint>
#include <set>

#include "BoardFixture.h"

namespace boardtest {
namespace {

// The fixture, driven by hand once per generated case.
class Harness : public BoardTest {
 public:
  // Test's TestBody is pure virtual, so an empty one is needed before a Harness can be created as
  // an ordinary local object.
  void TestBody() override {}
  // The framework calls SetUp and TearDown only for tests it runs itself, so each generated case
  // has to bracket its work with Begin and End.
  void Begin() { SetUp(); }
  void End() { TearDown(); }
  using BoardTest::At;
  using BoardTest::eng;
  using BoardTest::logic;
  using BoardTest::OpenScreen;
  using BoardTest::pd;
};

struct Action {
  Action(int k, int p, int x_, int y_, int s) : kind(k), pick(p), x(x_), y(y_), steps(s) {}
  int kind;   // 0 drag anywhere, 1 frames, 2 rise now, 3 drag to a neighbouring cell
  int pick;   // which occupied cell to drag
  int x, y;   // drag target
  int steps;  // drag moves / frames to run
};

// Gives 2^n, so two equal blocks weigh as much as the block they merge into: 5 and 5 give 32 + 32
// = 64, the value of a 6. Numbers outside 0..62 count as 0, which keeps the shift within 64 bits.
uint64_t Value(int n) {
  return n >= 0 && n < 63 ? (uint64_t{1} << n) : 0;
}

// Counts the incoming row along with the board, so the sum does not change when a risen row moves
// from one array to the other. A placeholder only reserves a cell and adds nothing.
uint64_t BoardSum(const Harness& h) {
  uint64_t s = 0;
  for (Block* b : h.logic->blockRef)
    if (b && !b->IsTakePlaceBlock()) s += Value(b->blockNumber);
  for (Block* b : h.logic->newLevelBlockRef)
    if (b) s += Value(b->blockNumber);
  return s;
}

// Cells are numbered row by row, six to a row. The row comparison rejects pairs such as 5 and 6,
// which differ by 1 but lie at opposite edges.
bool Orthogonal(int a, int b) {
  const int d = b - a;
  if (d == 6 || d == -6) return true;
  return (d == 1 || d == -1) && a / 6 == b / 6;
}

// The invariants that must hold after every frame.
void CheckModel(Harness& h) {
  // Shared by both loops below, so a block that sits on the board and in the incoming row at once
  // also fails.
  std::set<const Block*> seen;
  for (int i = 0; i < 48; ++i) {
    Block* b = h.logic->blockRef[i];
    if (!b) continue;
    RC_ASSERT(seen.insert(b).second);  // in one cell only
    RC_ASSERT(b->blockStatus != BlockStatus::DESTORY);
    if (b->IsTakePlaceBlock()) {
      RC_ASSERT(b->connectBlockIndexes.empty());
      continue;
    }
    RC_ASSERT(b->blockIndex == i);
    // A block at rest (or pausing after a merge) is drawn at its cell's centre.
    if (b->blockStatus == BlockStatus::IDLE || b->blockStatus == BlockStatus::MERGING)
      RC_ASSERT(b->gameObject()->localPosition == MergeGameLogic::CalBlockPos(i));
    std::set<int> links;
    for (int p : b->connectBlockIndexes) {
      RC_ASSERT(links.insert(p).second);  // no duplicates
      RC_ASSERT(p >= 0 && p < 48);
      RC_ASSERT(Orthogonal(i, p));
      Block* other = h.logic->blockRef[p];
      RC_ASSERT(other != nullptr);
      RC_ASSERT(!other->IsTakePlaceBlock());
      // Links are stored as cell indexes at both ends, so a move that updates one end only is
      // caught here.
      RC_ASSERT(other->HasConnect(i));
      RC_ASSERT(other->blockNumber != b->blockNumber);  // links never join equal numbers
    }
  }
  for (int c = 0; c < 6; ++c) {
    Block* b = h.logic->newLevelBlockRef[c];
    if (!b) continue;
    RC_ASSERT(seen.insert(b).second);
    // An incoming block carries its column, 0 to 5, which is also its cell index once the row has
    // joined the board.
    RC_ASSERT(b->blockIndex == c);
  }
}

TEST(BoardProperty, ModelLinksAndSumsHoldThroughRandomPlay) {
  const bool ok = rc::check("board invariants", [] {
    const auto seed = *rc::gen::arbitrary<uint32_t>();
    // inRange excludes its upper bound, so columns are 0 to 6 high and the highest cell filled is
    // 35. The top two rows start empty.
    const auto heights = *rc::gen::container<std::vector<int>>(6, rc::gen::inRange(0, 7));
    const auto numbers =
        *rc::gen::container<std::vector<int>>(48, rc::gen::element(1, 2, 3, 4, 5, 6, 9, 14, 18, 19));
    // Each code packs a cell and a direction: 12 means cell 6 with the one above it, 12, and 13
    // means cell 6 with its right neighbour, 7.
    const auto linkTries =
        *rc::gen::container<std::vector<int>>(*rc::gen::inRange(0, 30), rc::gen::inRange(0, 96));
    const auto actions = *rc::gen::container<std::vector<Action>>(
        *rc::gen::inRange(10, 60),
        rc::gen::construct<Action>(rc::gen::inRange(0, 4), rc::gen::inRange(0, 48),
                                   rc::gen::inRange(-600, 601), rc::gen::inRange(-900, 701),
                                   rc::gen::inRange(1, 40)));
    Harness h;
    h.Begin();
    h.eng->random.Seed(seed);
    h.pd().curLeftRewardAdTimes = 3;
    h.OpenScreen();
    std::string err;
    h.logic->BoardClear(&err);
    for (int col = 0; col < 6; ++col)
      for (int row = 0; row < heights[static_cast<size_t>(col)]; ++row)
        h.logic->BoardPut(col + row * 6, numbers[static_cast<size_t>(col + row * 6)], &err);
    for (int code : linkTries) {
      const int a = code / 2;
      const int b = (code % 2) ? a + 1 : a + 6;
      // The range test must come first, because b can reach 53 and is then no valid cell. Code 11
      // gives 5 and 6, which Orthogonal drops.
      if (b >= 48 || !Orthogonal(a, b) || !h.At(a) || !h.At(b)) continue;
      // With 17 as the largest number, groups of up to four can form. A refusal is fine, so the
      // result is ignored.
      h.logic->CreateConnectWithTwoBlocks(a, b, 17);
    }
    h.logic->curLevelTimer = 0;
    h.logic->newLevelTimer = 13;
    CheckModel(h);
    // Running total of all value brought into play; incoming rows add to it and a continue takes
    // from it.
    uint64_t created = BoardSum(h);
    std::set<const Block*> incomingSeen;
    bool over = false;

    auto frame = [&] {
      h.eng->Tick(1.0f / 60.0f);
      for (Block* b : h.logic->newLevelBlockRef)
        if (b && incomingSeen.insert(b).second) created += Value(b->blockNumber);
      bool rising = false;
      for (Block* b : h.logic->newLevelBlockRef) rising = rising || b;
      // Forgetting the row once it is gone lets a later block that reuses a freed address count as
      // new.
      if (!rising) incomingSeen.clear();
      CheckModel(h);
      // Compared only while no tween runs. Top numbers leave the board and are tallied in
      // curTwentyCount, so their value is added back.
      if (h.eng->tweens.ActiveCount() == 0)
        RC_ASSERT(BoardSum(h) + Value(h.logic->maxNumber) * static_cast<uint64_t>(h.pd().curTwentyCount) ==
                  created);
      if (!h.logic->isGamePaused) return;
      if (h.logic->pnl_RewardAd->activeSelf()) {
        h.logic->pnl_RewardAd->SetActive(false);
        const uint64_t before = BoardSum(h);
        h.logic->FinishWatchingRvAd();
        // The continue takes blocks off the board, so the value they held is deducted to keep
        // later comparisons exact.
        created -= before - BoardSum(h);
        CheckModel(h);
      } else if (h.logic->pnl_GameReach15->activeSelf() || h.logic->pnl_GameReach20->activeSelf()) {
        h.logic->ReachPanelContinue();
      } else if (h.logic->pnl_GameWaiting->activeSelf()) {
        h.logic->GameWaitingContinue();
      } else {
        over = true;  // greyed out: the round has ended
      }
    };

    for (const Action& a : actions) {
      if (over) break;
      if (a.kind == 0 || a.kind == 3) {
        std::vector<int> occupied;
        for (int i = 0; i < 48; ++i)
          if (h.At(i) && !h.At(i)->IsTakePlaceBlock()) occupied.push_back(i);
        if (occupied.empty()) continue;
        // The list is rebuilt for each action, and the modulo maps any pick onto it: pick 40 with
        // 12 occupied cells selects entry 4.
        const int cell = occupied[static_cast<size_t>(a.pick) % occupied.size()];
        const Vec3 from = MergeGameLogic::CalBlockPos(cell);
        Action to = a;
        if (a.kind == 3) {
          // a.x is at least -600, so the sum is never negative and dir stays within 0..3.
          const int dir = (a.x + 600) % 4;  // left, right, up, down by one cell
          to.x = static_cast<int>(from.x) + (dir == 0 ? -180 : dir == 1 ? 180 : 0);
          to.y = static_cast<int>(from.y) + (dir == 2 ? 180 : dir == 3 ? -180 : 0);
        }
        h.eng->PushPointer({engine::PointerEvent::Type::Down, from.x, from.y});
        frame();
        const int steps = 1 + a.steps % 6;
        for (int s = 1; s <= steps && !over; ++s) {
          const float t = static_cast<float>(s) / static_cast<float>(steps);
          h.eng->PushPointer(
              {engine::PointerEvent::Type::Move, from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
          frame();
        }
        // Sent even if the round ended during the moves, so that no drag is left without its
        // release.
        h.eng->PushPointer(
            {engine::PointerEvent::Type::Up, static_cast<float>(to.x), static_cast<float>(to.y)});
        frame();
      } else if (a.kind == 1) {
        for (int s = 0; s < a.steps && !over; ++s) frame();
      } else {
        h.logic->curLevelTimer = h.logic->newLevelTimer + 1;
        // 25 frames are about 0.42 s, enough for a one-row rise of 0.3 s to finish.
        for (int s = 0; s < 25 && !over; ++s) frame();
      }
    }
    for (int s = 0; s < 240 && !over; ++s) frame();  // let everything come to rest
    RC_TAG(h.pd().curScore > 0 ? "merged" : "no merge", over ? "round over" : "running",
           h.pd().curLeftRewardAdTimes < 3 ? "continued" : "no continue");
    // Groups the cases by length in steps of 200 frames: 730 is reported as 600.
    RC_TAG(static_cast<int>(h.eng->time.frameCount / 200) * 200);
    h.End();
  });
  EXPECT_TRUE(ok);
}

}  // namespace
}  // namespace boardtest
