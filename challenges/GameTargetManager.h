#pragma once
#include <memory>
#include <string>
#include <vector>

#include "challenges/GameTarget.h"
#include "challenges/GameTargetBuilder.h"
#include "challenges/GameTargetSeed.h"
#include "frame/Singleton.h"
#include "frame/TimeTool.h"

namespace challenges {

// Chooses the day's challenges from the catalogue. The choice hangs on the date alone (its
// fixed random number), so every device offers the same three on the same day.
class GameTargetManager : public frame::Singleton<GameTargetManager> {
  friend class frame::Singleton<GameTargetManager>;

 public:
  using Date = NexmoorFramework::TimeTool::Date;

  // Builds the catalogue; running it again swaps in new records of the same content.
  void Init() override;

  // The template of that difficulty (0 easy, 1 normal, 2 hard) and position, or nullptr.
  GameTarget* GetTargetByIndex(int diffculty, int index) const;

  // The start position for a difficulty, read from the text of the day's random number:
  // drop four characters, read two digits at 0 (easy), 2 (normal) or 4 (hard), modulo the
  // list's size. Text that does not hold digits there logs an error and gives 0.
  int GetRandomSeed(const std::string& random, int diffculty) const;

  // The template for the date, skipping the kinds in avoidTargetTypes; the record itself, not
  // a copy. nullptr for a difficulty other than 0, 1, 2 (or when every kind is avoided).
  GameTarget* GenerateTarget(int diffculty, const Date& date,
                             const std::vector<GameTargetType>& avoidTargetTypes);

  // The day's three, easy, normal and hard, each of a kind the ones before it do not have.
  // dateKey is left to the caller.
  std::vector<GameTarget*> GenerateDayTargets(const Date& date);

  // From start, steps of 3 (wrapping) until a kind not avoided; -1 when there is none. With
  // `tried`, every position looked at is appended, the returned one last.
  int FindPosition(int diffculty, int start, const std::vector<GameTargetType>& avoidTargetTypes,
                   std::vector<int>* tried = nullptr) const;

  // The random number as text: printf's %.15g with a capital exponent letter.
  static std::string RandomText(double random);

  std::shared_ptr<GameTargetBuilder> targetBuilder;
  std::unique_ptr<GameTargetSeed> targetSeed;

 private:
  GameTargetManager() = default;
  void EnsureBuilt();

  // Catalogues replaced by a later Init, kept because handed-out records may still be in use.
  std::vector<std::unique_ptr<GameTargetSeed>> mRetiredSeeds;
};

}  // namespace challenges
