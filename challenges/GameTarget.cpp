/*
 * Turns a challenge record into display text by looking its kind up in the shared kind table.
 */
#include "challenges/GameTarget.h"

#include "challenges/ChallengeKinds.h"

namespace challenges {

std::string GameTarget::GetChallengeName() const {
  const ChallengeKind* k = FindKind(targetType);
  return k ? k->name : "";
}

std::string GameTarget::ToString() const {
  return GetChallengeName() + " => XXX";
}

}  // namespace challenges
