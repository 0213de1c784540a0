/*
 * Builds the three template lists from constant tables and hands out pointers to their records.
 * Each list goes through the same steps: retire the old records, create new ones from the table
 * rows, then number them. The lists and the retired store share ownership of the records, so a
 * pointer given out stays valid across a rebuild for as long as this object lives.
 */
#include "challenges/GameTargetSeed.h"

#include <utility>

#include "challenges/ChallengeKinds.h"

namespace challenges {

namespace {

// Each kind holds the consecutive positions its row in the kind table gives, in table order: 0-5
// number targets, 6-9 timed, 10-13 survival, 14-17 more rows at a time. The day's draw steps by 3
// through them to find a kind not used yet, so this layout must stay.
struct Row {
  int number, count;
  float timeOrScale;  // seconds for timed targets, the time scale for the paced kinds
  int upRowCount;
};

// A row does not name its kind; its position does. Row 14 here, {20, 1, 1.7f, 2}, falls in the
// last group and so means one 20 at time scale 1.7 with upRowCount 2. Moving a row across a group
// border changes what its third value means.
const Row kEasy[18] = {
    {20, 4, 0, 0},    {20, 3, 0, 0},    {21, 2, 0, 0},    {22, 2, 0, 0},    {22, 1, 0, 0},
    {23, 1, 0, 0},    {19, 1, 120, 0},  {20, 1, 120, 0},  {20, 1, 120, 0},  {21, 1, 180, 0},
    {20, 1, 1.0f, 1}, {20, 1, 1.0f, 1}, {20, 2, 1.0f, 1}, {21, 1, 1.0f, 1}, {20, 1, 1.7f, 2},
    {20, 2, 1.7f, 2}, {20, 2, 1.6f, 2}, {21, 1, 1.6f, 2},
};
const Row kNormal[18] = {
    {21, 4, 0, 0},    {21, 3, 0, 0},    {22, 2, 0, 0},    {23, 2, 0, 0},    {23, 1, 0, 0},
    {24, 1, 0, 0},    {20, 1, 180, 0},  {21, 1, 180, 0},  {21, 1, 180, 0},  {22, 1, 240, 0},
    {21, 1, 1.0f, 1}, {21, 1, 1.0f, 1}, {21, 2, 1.0f, 1}, {22, 1, 1.0f, 1}, {21, 1, 1.6f, 2},
    {21, 2, 1.6f, 2}, {21, 2, 1.5f, 2}, {22, 1, 1.5f, 2},
};
const Row kHard[18] = {
    {22, 4, 0, 0},    {22, 3, 0, 0},    {23, 2, 0, 0},    {24, 2, 0, 0},    {24, 1, 0, 0},
    {25, 1, 0, 0},    {21, 1, 240, 0},  {22, 1, 240, 0},  {22, 1, 240, 0},  {23, 1, 300, 0},
    {21, 1, 1.7f, 2}, {21, 1, 1.7f, 2}, {21, 2, 1.6f, 2}, {22, 2, 1.6f, 2}, {22, 1, 1.6f, 2},
    {22, 2, 1.6f, 2}, {22, 2, 1.5f, 2}, {23, 1, 1.5f, 2},
};

// Appends to the list, so the list must be empty beforehand for list positions to match table
// rows; the callers ensure that with Retire.
void Fill(GameTargetSeed::SeedList& list, const Row (&rows)[18], const GameTargetBuilder& b) {
  int i = 0;
  for (const ChallengeKind& kind : AllKinds()) {
    // The row counter runs on from one kind to the next, while n counts within a kind. The bound
    // of 18 stops reads past the table if the kinds' template counts add up to more.
    for (int n = 0; n < kind.templates && i < 18; ++n, ++i) {
      const Row& r = rows[i];
      list.push_back(
          std::make_shared<GameTarget>(b.Create(kind.type, r.number, r.count, r.timeOrScale, r.upRowCount)));
    }
  }
}

}  // namespace

GameTargetSeed::GameTargetSeed(std::shared_ptr<GameTargetBuilder> builder)
    : targetBuilder(std::move(builder)) {
  // Fill dereferences the builder, so a null argument is replaced before any list is made.
  if (!targetBuilder) targetBuilder = std::make_shared<GameTargetBuilder>();
  CreateSeedList();
}

void GameTargetSeed::CreateSeedList() {
  CreateEasySeedList();
  CreateNormalSeedList();
  CreateHardSeedList();
}

void GameTargetSeed::CreateEasySeedList() {
  Retire(easySeedList);
  Fill(easySeedList, kEasy, *targetBuilder);
  // Numbering comes after filling because it writes each record's final position; SelectItem later
  // uses that index to ask whether the challenge was won.
  Number(easySeedList, 0);
}

void GameTargetSeed::CreateNormalSeedList() {
  Retire(normalSeedList);
  Fill(normalSeedList, kNormal, *targetBuilder);
  Number(normalSeedList, 1);
}

void GameTargetSeed::CreateHardSeedList() {
  Retire(hardSeedList);
  Fill(hardSeedList, kHard, *targetBuilder);
  Number(hardSeedList, 2);
}

int GameTargetSeed::GetSeedCount(int diffculty) const {
  switch (diffculty) {
    case 0:
      return static_cast<int>(easySeedList.size());
    case 1:
      return static_cast<int>(normalSeedList.size());
    case 2:
      return static_cast<int>(hardSeedList.size());
    default:
      return 0;
  }
}

GameTarget* GameTargetSeed::GetEasy(int index) const {
  return At(easySeedList, index);
}
GameTarget* GameTargetSeed::GetNormal(int index) const {
  return At(normalSeedList, index);
}
GameTarget* GameTargetSeed::GetHard(int index) const {
  return At(hardSeedList, index);
}

void GameTargetSeed::Retire(SeedList& list) {
  for (auto& t : list) mRetired.push_back(std::move(t));
  // The moved-from entries are null pointers by now, so the list is replaced by an empty one
  // before it is filled again. On the first build there is nothing to move.
  list = SeedList();
}

void GameTargetSeed::Number(SeedList& list, int diffculty) {
  for (size_t i = 0; i < list.size(); ++i) {
    list[i]->index = static_cast<int>(i);
    list[i]->diffculty = diffculty;
  }
}

// Returns a borrowed pointer: the list keeps ownership, and callers must not delete it. Changes
// made through it alter the template itself.
GameTarget* GameTargetSeed::At(const SeedList& list, int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
  return list[static_cast<size_t>(index)].get();
}

}  // namespace challenges
