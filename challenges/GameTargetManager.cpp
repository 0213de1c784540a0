/*
 * Picks a day's challenges from the catalogue without storing the choice. The date gives a fixed
 * random number, its text gives a start position for each difficulty, and a search from there
 * skips kinds already taken. The results are raw pointers into the catalogue, so the manager keeps
 * replaced catalogues alive.
 */
#include "challenges/GameTargetManager.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/Log.h"
#include "frame/CommonUtils.h"

namespace challenges {

namespace {

// Characters dropped from the front of the random number's text ("0." and two digits).
constexpr size_t kSkippedChars = 4;
// Each list holds the four kinds in fixed groups; stepping by 3 visits one of each.
constexpr int kStep = 3;

bool IsAvoided(GameTargetType t, const std::vector<GameTargetType>& avoid) {
  return std::find(avoid.begin(), avoid.end(), t) != avoid.end();
}

}  // namespace

void GameTargetManager::Init() {
  Singleton::Init();
  // This must come before the assignment below, which would otherwise destroy the old catalogue
  // while callers may still hold its records.
  if (targetSeed) mRetiredSeeds.push_back(std::move(targetSeed));
  targetBuilder = std::make_shared<GameTargetBuilder>();
  targetSeed = std::make_unique<GameTargetSeed>(targetBuilder);
}

// The const lookups do not build anything and treat a missing catalogue as an empty one, so
// GenerateTarget calls this before using them.
void GameTargetManager::EnsureBuilt() {
  if (!targetSeed) Init();
}

GameTarget* GameTargetManager::GetTargetByIndex(int diffculty, int index) const {
  if (!targetSeed) return nullptr;
  switch (diffculty) {
    case 0:
      return targetSeed->GetEasy(index);
    case 1:
      return targetSeed->GetNormal(index);
    case 2:
      return targetSeed->GetHard(index);
    default:
      return nullptr;
  }
}

int GameTargetManager::GetRandomSeed(const std::string& random, int diffculty) const {
  int count = targetSeed ? targetSeed->GetSeedCount(diffculty) : 0;
  // The count is 0 for a difficulty outside 0-2, so this return also keeps a negative value away
  // from the unsigned cast below.
  if (count <= 0) return 0;
  size_t at = kSkippedChars + 2 * static_cast<size_t>(diffculty);
  if (random.size() < at + 2 || random[at] < '0' || random[at] > '9' || random[at + 1] < '0' ||
      random[at + 1] > '9') {
    engine::Log::Error("GameTargetManager: no position can be read from \"" + random + "\" for difficulty " +
                       std::to_string(diffculty));
    return 0;
  }
  // With "0.12345678" the easy digits are 34, normal 56 and hard 78; modulo 18 they give the start
  // positions 16, 2 and 6.
  int value = (random[at] - '0') * 10 + (random[at + 1] - '0');
  return value % count;
}

int GameTargetManager::FindPosition(int diffculty, int start,
                                    const std::vector<GameTargetType>& avoidTargetTypes,
                                    std::vector<int>* tried) const {
  int count = targetSeed ? targetSeed->GetSeedCount(diffculty) : 0;
  if (count <= 0) return -1;
  // The double modulo brings a negative start into range too: -1 becomes 17 in a list of 18.
  int pos = ((start % count) + count) % count;
  // Every position of the cycle once; only a list with all kinds avoided gets through.
  for (int i = 0; i < count; ++i) {
    if (tried) tried->push_back(pos);
    GameTarget* t = GetTargetByIndex(diffculty, pos);
    if (t && !IsAvoided(t->targetType, avoidTargetTypes)) return pos;
    // From 16 in a list of 18 the walk goes 1, 4, 7, 10, 13 and back to 16.
    pos = (pos + kStep) % count;
  }
  engine::Log::Error("GameTargetManager: every kind of challenge is excluded for difficulty " +
                     std::to_string(diffculty));
  return -1;
}

GameTarget* GameTargetManager::GenerateTarget(int diffculty, const Date& date,
                                              const std::vector<GameTargetType>& avoidTargetTypes) {
  if (diffculty < 0 || diffculty > 2) return nullptr;
  EnsureBuilt();
  std::string text = RandomText(NexmoorFramework::CommonUtils::GetFixedRandom(date));
  int pos = FindPosition(diffculty, GetRandomSeed(text, diffculty), avoidTargetTypes);
  return pos < 0 ? nullptr : GetTargetByIndex(diffculty, pos);
}

std::vector<GameTarget*> GameTargetManager::GenerateDayTargets(const Date& date) {
  std::vector<GameTarget*> targets;
  std::vector<GameTargetType> avoid;
  for (int diffculty = 0; diffculty < 3; ++diffculty) {
    GameTarget* t = GenerateTarget(diffculty, date, avoid);
    targets.push_back(t);
    // At most two kinds are avoided by the time the hard target is drawn, so with four kinds in
    // reach the search still finds one.
    if (t) avoid.push_back(t->targetType);
  }
  return targets;
}

// Trailing zeros are not printed, so 0.5 gives just "0.5", which is too short for GetRandomSeed
// and leads to its fallback of 0.
std::string GameTargetManager::RandomText(double random) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.15g", random);
  std::string text(buf);
  std::replace(text.begin(), text.end(), 'e', 'E');
  return text;
}

}  // namespace challenges
