/*
 * Registers the challenge screen components with the layout system, together with the
 * parameterless methods that layouts may call on them by name. Types are registered first, then
 * their methods through Bind, which wraps a member function in a callback on a generic component.
 */
#include "challenges/ChallengesRegistry.h"

#include "challenges/DailyChallengeGuidePanel.h"
#include "challenges/DailyChallengePanel.h"
#include "challenges/DailyChallengeSelectPanel.h"
#include "challenges/DateItem.h"
#include "challenges/SelectItem.h"
#include "challenges/SlideCanCoverScrollView.h"
#include "engine/Layout.h"

namespace challenges {

namespace {

// Wraps a member function for lookup by type name and method name, so two types can both offer
// "StartChallenge" or "ClosePanel". The callback drops its bool argument and does nothing when the
// component is not a T.
template <class T>
void Bind(const char* name, void (T::*method)()) {
  engine::ComponentRegistry::RegisterMethod(T::kTypeName, name, [method](engine::Component* c, bool) {
    if (auto* t = dynamic_cast<T*>(c)) (t->*method)();
  });
}

}  // namespace

void RegisterChallengeComponents() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<DailyChallengePanel>();
  ComponentRegistry::Register<DateItem>();
  ComponentRegistry::Register<DailyChallengeSelectPanel>();
  ComponentRegistry::Register<SelectItem>();
  ComponentRegistry::Register<DailyChallengeGuidePanel>();
  SlideCanCoverScrollView::RegisterType();

  Bind("PreMonthHandler", &DailyChallengePanel::PreMonthHandler);
  Bind("NextMonthHandler", &DailyChallengePanel::NextMonthHandler);
  Bind("StartChallenge", &DailyChallengePanel::StartChallenge);
  Bind("ClosePanel", &DailyChallengePanel::ClosePanel);
  Bind("SelectHandler", &DateItem::SelectHandler);
  Bind("StartChallenge", &SelectItem::StartChallenge);
  Bind("ClosePanel", &DailyChallengeSelectPanel::ClosePanel);
  Bind("ClickGoBtn", &DailyChallengeGuidePanel::ClickGoBtn);
  Bind("ClickCloseBtn", &DailyChallengeGuidePanel::ClickCloseBtn);
}

}  // namespace challenges
