#pragma once
#include <memory>
#include <vector>

#include "challenges/GameTarget.h"
#include "challenges/GameTargetBuilder.h"

namespace challenges {

// The fixed catalogue of challenge templates: 18 easy, 18 normal and 18 hard. Their order,
// duplicates included, is level design: a day's draw picks a position, so a template that
// appears twice is twice as likely.
class GameTargetSeed {
 public:
  using SeedList = std::vector<std::shared_ptr<GameTarget>>;

  explicit GameTargetSeed(std::shared_ptr<GameTargetBuilder> builder);

  void CreateSeedList();
  void CreateEasySeedList();
  void CreateNormalSeedList();
  void CreateHardSeedList();

  // 18 for difficulties 0, 1 and 2; 0 for anything else.
  int GetSeedCount(int diffculty) const;
  // The template itself (callers stamp its dateKey), or nullptr outside the list.
  GameTarget* GetEasy(int index) const;
  GameTarget* GetNormal(int index) const;
  GameTarget* GetHard(int index) const;

  SeedList easySeedList;
  SeedList normalSeedList;
  SeedList hardSeedList;
  std::shared_ptr<GameTargetBuilder> targetBuilder;

 private:
  // Rebuilding a list must not free records a screen may still be holding.
  void Retire(SeedList& list);
  static void Number(SeedList& list, int diffculty);
  static GameTarget* At(const SeedList& list, int index);

  SeedList mRetired;
};

}  // namespace challenges
