#include "rounds/AnimationTemplateBase.h"

namespace rounds {

void AnimationTemplateBase::AddDisposable(std::shared_ptr<IDisposable> disposable) {
  if (disposable) mDisposables.push_back(std::move(disposable));
}

void AnimationTemplateBase::Dispose() {
  // Taken out first: a subscription ending may add or end others.
  std::vector<std::shared_ptr<IDisposable>> list;
  list.swap(mDisposables);
  for (auto& d : list) d->Dispose();
}

}  // namespace rounds
