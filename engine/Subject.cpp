/*
 * Binds through the owner's life token; a null owner changes nothing.
 */
#include "engine/Subject.h"

#include "engine/GameObject.h"

namespace engine {

Subscription& Subscription::AddTo(GameObject* owner) {
  if (owner) AddTo(owner->Token());
  return *this;
}

}  // namespace engine
