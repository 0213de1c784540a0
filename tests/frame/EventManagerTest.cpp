/*
 * Exercises the typed event bus: Register gives the one stream of a payload type, and Send hands a
 * payload to the handlers subscribed at that moment. The collector also lets dispatchers be looked
 * up by type and, for payloads with a positive kEventID, by that number. Handlers write to locals
 * of their test, so each is disposed or tied to a destroyed object before the test ends; otherwise
 * a later send could reach dead variables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "frame/EventManager.h"
#include "frame/NexmoorEvents.h"

using frame::EventManager;

namespace {

// The bus lives for the whole process, so every test uses payload types of its own.
struct LateEvt {
  int n;
};
struct OrderEvt {
  int n;
};
struct SameEvt {
  int n;
};
struct LifeEvt {
  int n;
};
struct AnyEvt {
  int n;
};
struct OtherEvt {
  int n;
};
// The types from here on differ in kEventID, which decides whether a dispatcher is indexed by
// number: 5 and 9 are, while 0, -3 and a type without the member are not.
struct WithId5 {
  static constexpr int kEventID = 5;
};
struct WithId0 {
  static constexpr int kEventID = 0;
};
struct WithIdNeg {
  static constexpr int kEventID = -3;
};
struct WithId9Base {
  static constexpr int kEventID = 9;
};
struct WithId9Derived : WithId9Base {};
struct WithoutId {};

TEST(EventManager, APayloadSentBeforeAnyRegistrationIsLost) {
  EventManager::Send(LateEvt{1});
  std::vector<int> got;
  auto sub = EventManager::Register<LateEvt>().Subscribe([&](const LateEvt& e) { got.push_back(e.n); });
  // Checked before the second send, so that a replay of the first payload on subscribing would
  // show.
  EXPECT_TRUE(got.empty());
  EventManager::Send(LateEvt{2});
  EXPECT_EQ(got, std::vector<int>{2});
  sub.Dispose();
}

TEST(EventManager, SubscribersReceiveEachLaterPayloadInSubscriptionOrder) {
  std::vector<std::string> got;
  auto a = EventManager::Register<OrderEvt>().Subscribe(
      [&](const OrderEvt& e) { got.push_back("a" + std::to_string(e.n)); });
  auto b = EventManager::Register<OrderEvt>().Subscribe(
      [&](const OrderEvt& e) { got.push_back("b" + std::to_string(e.n)); });
  EventManager::Send(OrderEvt{1});
  EventManager::Send(OrderEvt{2});
  // Both handlers get the first payload before either gets the second, hence a1, b1 and not a1,
  // a2.
  EXPECT_EQ(got, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
  a.Dispose();
  b.Dispose();
}

TEST(EventManager, RegisteringAgainReturnsTheSameStreamWithoutANewDispatcher) {
  auto& first = EventManager::Register<SameEvt>();
  // Counted after the first call, which may itself add a dispatcher; only the second call must
  // leave the number alone.
  size_t count = EventManager::Collector().Dispatchers().size();
  auto& second = EventManager::Register<SameEvt>();
  EXPECT_EQ(&first, &second);
  EXPECT_EQ(EventManager::Collector().Dispatchers().size(), count);
}

TEST(EventManager, AHandlerTiedToAnObjectStopsWhenTheObjectIsDestroyed) {
  engine::Engine engine;
  engine::GameObject* owner = engine.CreateObject("Receiver");
  std::vector<std::string> got;
  EventManager::Register<LifeEvt>()
      .Subscribe([&](const LifeEvt& e) { got.push_back("bound" + std::to_string(e.n)); })
      .AddTo(owner);
  // A second handler without an owner shows that losing the bound one does not end the stream for
  // the rest.
  auto other = EventManager::Register<LifeEvt>().Subscribe(
      [&](const LifeEvt& e) { got.push_back("other" + std::to_string(e.n)); });
  EventManager::Send(LifeEvt{1});
  engine.Destroy(owner);
  engine.Tick(1.0f / 60);
  EventManager::Send(LifeEvt{2});
  EXPECT_EQ(got, (std::vector<std::string>{"bound1", "other1", "other2"}));
  other.Dispose();
}

TEST(EventManager, OnlyPayloadTypesWithAPositiveIdAreIndexedById) {
  auto& dict = EventManager::Collector().DispatcherDict();
  EventManager::Register<WithId0>();
  EventManager::Register<WithIdNeg>();
  EventManager::Register<WithoutId>();
  // The index is shared by the whole process, so every key in it is checked, not just those of the
  // types registered here.
  for (const auto& entry : dict) EXPECT_GT(entry.first, 0);
  EXPECT_EQ(dict.count(0), 0u);
  EXPECT_EQ(dict.count(-3), 0u);

  EventManager::Register<WithId5>();
  ASSERT_EQ(dict.count(5), 1u);
  EXPECT_EQ(dict.at(5)->EventID(), 5);
  // Iterator returns the payload's type, which shows that the number leads to the right
  // dispatcher.
  EXPECT_EQ(dict.at(5)->Iterator(), std::type_index(typeid(WithId5)));

  // The id of a base payload type counts for a derived one.
  EventManager::Register<WithId9Derived>();
  ASSERT_EQ(dict.count(9), 1u);
  EXPECT_EQ(dict.at(9)->Iterator(), std::type_index(typeid(WithId9Derived)));
}

TEST(EventManager, TheUntypedSendDeliversOnlyAPayloadOfTheDispatchersType) {
  std::vector<int> got;
  auto sub = EventManager::Register<AnyEvt>().Subscribe([&](const AnyEvt& e) { got.push_back(e.n); });
  // A borrowed pointer; the collector keeps ownership of the dispatcher.
  frame::IEventDispatcher* d =
      EventManager::Collector().Dispatchers().at(std::type_index(typeid(AnyEvt))).get();
  d->Send(std::any(AnyEvt{7}));
  // OtherEvt has the same single int as AnyEvt, yet it is dropped: the type decides, not the
  // layout. An empty any is dropped as well, without an exception.
  d->Send(std::any(OtherEvt{8}));
  d->Send(std::any());
  EXPECT_EQ(got, std::vector<int>{7});
  sub.Dispose();
}

TEST(EventManager, CommonMessagePanelKeepsItsFieldsAndAnEmptyCallback) {
  std::vector<frame::NexmoorEvents::CommonMessagePanel> got;
  auto sub = EventManager::Register<frame::NexmoorEvents::CommonMessagePanel>().Subscribe(
      [&](const frame::NexmoorEvents::CommonMessagePanel& e) { got.push_back(e); });
  int called = 0;
  // A nullptr callback must come through as an empty function that a receiver can test.
  EventManager::Send(frame::NexmoorEvents::CommonMessagePanel(true, "Title", "Body", nullptr));
  EventManager::Send(frame::NexmoorEvents::CommonMessagePanel(false, "", "", [&] { ++called; }));
  // got holds copies, so the payloads can still be checked after the subscription has ended.
  sub.Dispose();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].IsShow);
  EXPECT_EQ(got[0].Title, "Title");
  EXPECT_EQ(got[0].Content, "Body");
  EXPECT_FALSE(got[0].Callback);
  EXPECT_FALSE(got[1].IsShow);
  ASSERT_TRUE(got[1].Callback);
  got[1].Callback();
  EXPECT_EQ(called, 1);
}

}  // namespace
