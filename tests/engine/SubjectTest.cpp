/*
 * Checks how a Subject hands values to its observers: inside the OnNext call, in order of
 * subscription, and without replaying earlier values. Observers write to a log or bump a counter,
 * so the expected log fixes both who was called and when. A Subscription is a shared handle on one
 * observer, which ends by Dispose or together with the object or token it was bound to by AddTo.
 * The later tests dispose, subscribe, send or throw from inside a handler, while OnNext is still
 * walking the observers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Subject.h"

using namespace engine;

namespace {

using Log = std::vector<std::string>;

TEST(SubjectTest, FirstSubscriberIsCalledFirstAndLateSubscribersMissEarlierValues) {
  Subject<int> s;
  Log log;
  s.OnNext(0);  // nobody listens yet
  s.Subscribe([&](int v) { log.push_back("a" + std::to_string(v)); });
  s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
  s.OnNext(1);
  s.Subscribe([&](int v) { log.push_back("c" + std::to_string(v)); });
  s.OnNext(2);
  EXPECT_EQ(log, (Log{"a1", "b1", "a2", "b2", "c2"}));
}

TEST(SubjectTest, DisposedObserverIsNotCalledAndCopiesShareTheSubscription) {
  Subject<int> s;
  int a = 0, b = 0;
  Subscription sa = s.Subscribe([&](int) { ++a; });
  s.Subscribe([&](int) { ++b; });
  Subscription copy = sa;
  copy.Dispose();
  EXPECT_TRUE(sa.IsDisposed());
  s.OnNext(1);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(s.ObserverCount(), 1u);
  EXPECT_TRUE(Subscription().IsDisposed());
  Subscription().Dispose();  // an empty handle is harmless
}

// ---- Lifetime -----------------------------------------------------------------------------------

TEST(SubjectTest, ObserverAddedToADestroyedObjectStopsWhileOthersGoOn) {
  Engine eng;
  GameObject* owner = eng.CreateObject("owner");
  Subject<int> s;
  Log log;
  Subscription bound = s.Subscribe([&](int v) { log.push_back("bound" + std::to_string(v)); });
  bound.AddTo(owner);
  s.Subscribe([&](int v) { log.push_back("free" + std::to_string(v)); });
  s.OnNext(1);
  eng.Destroy(owner);
  s.OnNext(2);  // destroy waits for the end of the frame
  // The tick ends the frame and destroys the owner, so value 3 reaches the free observer alone.
  eng.Tick(1.0f / 60);
  s.OnNext(3);
  EXPECT_EQ(log, (Log{"bound1", "free1", "bound2", "free2", "free3"}));
  EXPECT_TRUE(bound.IsDisposed());
  EXPECT_EQ(s.ObserverCount(), 1u);
}

TEST(SubjectTest, AddToADetachedObjectAndToAComponentToken) {
  Subject<int> s;
  int onObject = 0, onToken = 0;
  auto token = std::make_shared<LifeToken>();
  {
    GameObject g("detached");
    s.Subscribe([&](int) { ++onObject; }).AddTo(&g);
    s.Subscribe([&](int) { ++onToken; }).AddTo(token);
    s.OnNext(1);
  }
  s.OnNext(2);
  // Clearing the flag ends the bound subscription although the token itself still exists: onToken
  // counts values 1 and 2 and misses 3.
  token->alive = false;
  s.OnNext(3);
  EXPECT_EQ(onObject, 1);
  EXPECT_EQ(onToken, 2);
  Subscription unbound = s.Subscribe([](int) {});
  unbound.AddTo(static_cast<GameObject*>(nullptr));
  EXPECT_FALSE(unbound.IsDisposed()) << "no object: stays unbound";
}

// ---- Changes while a value is delivered -----------------------------------------------------------

TEST(SubjectTest, HandlerDisposingItselfGetsNoLaterValues) {
  Subject<int> s;
  Subscription self;
  Log log;
  // The handler captures self by reference, so it sees the handle assigned after Subscribe returns
  // and can dispose it when the first value arrives.
  self = s.Subscribe([&](int v) {
    log.push_back("self" + std::to_string(v));
    self.Dispose();
  });
  s.Subscribe([&](int v) { log.push_back("next" + std::to_string(v)); });
  s.OnNext(1);
  s.OnNext(2);
  EXPECT_EQ(log, (Log{"self1", "next1", "next2"}));
}

TEST(SubjectTest, HandlerDisposingALaterObserverStopsItForTheCurrentValue) {
  Subject<int> s;
  Subscription later;
  Log log;
  s.Subscribe([&](int v) {
    log.push_back("first" + std::to_string(v));
    later.Dispose();
  });
  later = s.Subscribe([&](int v) { log.push_back("later" + std::to_string(v)); });
  s.Subscribe([&](int v) { log.push_back("last" + std::to_string(v)); });
  s.OnNext(1);
  EXPECT_EQ(log, (Log{"first1", "last1"}));
}

TEST(SubjectTest, HandlerSubscribingOthersTheyGetOnlyLaterValues) {
  Subject<int> s;
  Log log;
  std::vector<Subscription> keep;
  s.Subscribe([&](int v) {
    log.push_back("a" + std::to_string(v));
    // Enough new observers to move the list while it is being walked.
    for (int i = 0; i < 20; ++i)
      keep.push_back(s.Subscribe([&log, i, v](int w) {
        // Twenty observers are added per value but one of each batch logs: new1:2 was added during
        // 1 and got 2, while the batch added during 2 stays silent.
        if (i == 0) log.push_back("new" + std::to_string(v) + ":" + std::to_string(w));
      }));
  });
  s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
  s.OnNext(1);
  EXPECT_EQ(log, (Log{"a1", "b1"}));
  log.clear();
  s.OnNext(2);
  EXPECT_EQ(log, (Log{"a2", "b2", "new1:2"}));
}

TEST(SubjectTest, NestedOnNextAfterASelfDisposeSkipsNoOneAndCallsNoOneTwice) {
  Subject<int> s;
  Log log;
  Subscription first;
  // The observer disposes itself, then sends 101 from inside the delivery of 1. The inner pass
  // reaches b and c first, and the outer pass must then go on with b without losing its place.
  first = s.Subscribe([&](int v) {
    first.Dispose();
    if (v < 100) s.OnNext(v + 100);
  });
  s.Subscribe([&](int v) { log.push_back("b" + std::to_string(v)); });
  s.Subscribe([&](int v) { log.push_back("c" + std::to_string(v)); });
  s.OnNext(1);
  EXPECT_EQ(log, (Log{"b101", "c101", "b1", "c1"}));
  EXPECT_EQ(s.ObserverCount(), 2u);
}

TEST(SubjectTest, ObserverCountDuringDispatchCountsTheLiveOnes) {
  Subject<int> s;
  Subscription a, b;
  size_t seen = 0;
  a = s.Subscribe([&](int) {
    b.Dispose();
    seen = s.ObserverCount();
  });
  b = s.Subscribe([&](int) { ADD_FAILURE() << "disposed before its turn"; });
  s.Subscribe([](int) {});
  s.OnNext(1);
  // Of the three observers b is gone, so a and the last one count, even though delivery is still
  // under way.
  EXPECT_EQ(seen, 2u);
  EXPECT_EQ(s.ObserverCount(), 2u);
}

TEST(SubjectTest, HandlerThatThrowsLeavesTheSubjectUsable) {
  Subject<int> s;
  int calls = 0;
  Subscription thrower = s.Subscribe([&](int v) {
    if (v == 1) throw std::runtime_error("boom");
  });
  s.Subscribe([&](int) { ++calls; });
  // The exception leaves OnNext before the second observer is reached, so calls is still 0 here
  // and ends at 1 from value 2.
  EXPECT_THROW(s.OnNext(1), std::runtime_error);
  thrower.Dispose();
  EXPECT_EQ(s.ObserverCount(), 1u) << "pruned again once nothing is delivering";
  s.OnNext(2);
  EXPECT_EQ(calls, 1);
}

}  // namespace
