/*
 * Checks two kinds of singleton. The plain kind is an ordinary object made on first access, also
 * when several threads race for it. The scene-object kind is a component: access adopts an active
 * one from the scene, or else makes a holder object, named after the class or placed by a path.
 * The later tests follow its lifetime through destruction, duplicates, quitting and a new world.
 * Destroyed objects leave at the end of a frame, so those tests tick the engine before they look.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "frame/MonoSingleton.h"
#include "frame/Singleton.h"

namespace {

// ---- plain singletons ------------------------------------------------------------------

class Counted : public frame::Singleton<Counted> {
  // The constructor is private, so the base template needs friendship to create the one instance.
  friend class frame::Singleton<Counted>;
  Counted() { ++constructed; }

 public:
  void OnSingletonCreate() override { ++created; }
  // Static, so the counts belong to the class and would show a second construction. The test
  // expects exactly 1, so another test using this class would have to allow for an instance made
  // earlier.
  static inline int constructed = 0;
  static inline int created = 0;
};

TEST(Singleton, FirstAccessConstructsOnceAndCallsOnSingletonCreateOnce) {
  Counted* a = Counted::Instance();
  Counted* b = Counted::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(Counted::constructed, 1);
  EXPECT_EQ(Counted::created, 1);
}

// Slow to set up, so racing threads meet while the first one is still inside.
class Slow : public frame::Singleton<Slow> {
  friend class frame::Singleton<Slow>;
  Slow() {
    ++constructed;
    // The constructor and OnSingletonCreate both sleep, so a thread could slip in during either
    // step if the instance were not guarded.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }

 public:
  void OnSingletonCreate() override {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Set after the sleep, so an instance handed out too early would be seen with ready still
    // false.
    ready = true;
  }
  bool ready = false;
  // Atomic because a broken singleton would run the constructor on several threads at once.
  static inline std::atomic<int> constructed{0};
};

TEST(Singleton, ConcurrentFirstAccessMakesOneInstanceAndPublishesItOnlyWhenSetUp) {
  constexpr int kThreads = 8;
  std::vector<Slow*> seen(kThreads, nullptr);
  std::vector<char> sawReady(kThreads, 0);  // not vector<bool>: each thread writes its own slot
  // A starting gate: each thread counts itself down and spins until all eight have arrived, so the
  // first accesses come as close together as possible.
  std::atomic<int> waiting{kThreads};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      --waiting;
      while (waiting.load() > 0) std::this_thread::yield();
      Slow* s = Slow::Instance();
      seen[i] = s;
      sawReady[i] = s->ready ? 1 : 0;
    });
  // The results are read only after every thread has been joined, so the plain vectors need no
  // lock.
  for (auto& t : threads) t.join();
  EXPECT_EQ(Slow::constructed.load(), 1);
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_TRUE(sawReady[i]) << "thread " << i << " got the instance before OnSingletonCreate finished";
  }
}

// ---- scene-object singletons -----------------------------------------------------------

class Plain : public frame::MonoSingleton<Plain> {
  QB_COMPONENT(Plain)
 public:
  void OnSingletonCreate() override { ++createdCalls; }
  // Static because each test may make a new instance, so tests compare against the count they
  // started with.
  static inline int createdCalls = 0;
};

class Placed : public frame::MonoSingleton<Placed> {
  QB_COMPONENT(Placed)
 public:
  void OnSingletonCreate() override { ++createdCalls; }
  // Counted per instance here, which shows that the hook ran on the very component that was
  // adopted.
  int createdCalls = 0;
};

class Pathed : public frame::MonoSingleton<Pathed> {
  QB_COMPONENT(Pathed)
 public:
  // With this constant the holder is found or built along the path instead of being named after
  // the class.
  static constexpr const char* kMonoSingletonPath = "Services/Audio";
};

class Quitter : public frame::MonoSingleton<Quitter> {
  QB_COMPONENT(Quitter)
};

class MonoSingletonTest : public ::testing::Test {
 protected:
  // A new engine for each test, so the object counts start from zero.
  engine::Engine engine;
  // Destruction is deferred, and one tick carries it out.
  void EndFrame() { engine.Tick(1.0f / 60); }
};

TEST_F(MonoSingletonTest, HolderIsATopLevelObjectNamedAfterTheClassThatSurvivesSceneLoads) {
  int before = Plain::createdCalls;
  Plain* p = Plain::Instance();
  ASSERT_NE(p, nullptr);
  engine::GameObject* holder = p->gameObject();
  EXPECT_EQ(holder->name, "Plain");
  EXPECT_EQ(holder->parent(), nullptr);
  EXPECT_TRUE(holder->dontDestroyOnLoad());
  EXPECT_EQ(Plain::createdCalls, before + 1);
  EXPECT_EQ(Plain::Instance(), p);
  EXPECT_EQ(Plain::createdCalls, before + 1);
  // The holder is the only object, so the second access made nothing.
  EXPECT_EQ(engine.ObjectCount(), 1);
}

TEST_F(MonoSingletonTest, AComponentAlreadyInTheSceneIsAdoptedNotDuplicated) {
  engine::GameObject* go = engine.CreateObject("SceneThing");
  Placed* placed = go->AddComponent<Placed>();
  int objects = engine.ObjectCount();
  EXPECT_EQ(Placed::Instance(), placed);
  // The hook runs for an adopted component as well, not only for one the singleton creates.
  EXPECT_EQ(placed->createdCalls, 1);
  EXPECT_EQ(engine.ObjectCount(), objects);
  EXPECT_EQ(go->name, "SceneThing");
}

TEST_F(MonoSingletonTest, OneOnAnInactiveObjectIsNotAdopted) {
  engine::GameObject* go = engine.CreateObject("Hidden");
  Placed* hidden = go->AddComponent<Placed>();
  go->SetActive(false);
  Placed* p = Placed::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_NE(p, hidden);
  // The inactive component was passed over, so a new holder named after the class was made.
  EXPECT_EQ(p->gameObject()->name, "Placed");
}

TEST_F(MonoSingletonTest, PathBuildsMissingObjectsAndAddsTheComponentToTheLastOne) {
  Pathed* p = Pathed::Instance();
  ASSERT_NE(p, nullptr);
  engine::GameObject* holder = p->gameObject();
  EXPECT_EQ(holder->name, "Audio");
  ASSERT_NE(holder->parent(), nullptr);
  EXPECT_EQ(holder->parent()->name, "Services");
  EXPECT_EQ(holder->parent()->parent(), nullptr);
  // The mark against scene unloading is checked on the top object of the path, which the holder
  // hangs below.
  EXPECT_TRUE(holder->parent()->dontDestroyOnLoad());
  EXPECT_EQ(engine.ObjectCount(), 2);
}

TEST_F(MonoSingletonTest, PathFindsTheFirstSegmentAnywhereAndTheSecondAmongItsChildren) {
  engine::GameObject* outer = engine.CreateObject("Canvas");
  engine::GameObject* services = engine.CreateObject("Services", outer);
  engine::GameObject* audio = engine.CreateObject("Audio", services);
  Pathed* p = Pathed::Instance();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->gameObject(), audio);
  // The existing objects are used although the first segment is not at the top level. Nothing is
  // built, and just the component is added.
  EXPECT_EQ(engine.ObjectCount(), 3);
}

TEST_F(MonoSingletonTest, DestroyingTheHolderLetsTheNextAccessBuildANewOne) {
  Plain* first = Plain::Instance();
  engine.Destroy(first->gameObject());
  EndFrame();
  Plain* second = Plain::Instance();
  // The first pointer is stale after the tick and the new object may get the same address, so the
  // test checks name and object count instead of comparing pointers.
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->gameObject(), nullptr);
  EXPECT_EQ(second->gameObject()->name, "Plain");
  EXPECT_EQ(engine.ObjectCount(), 1);
}

TEST_F(MonoSingletonTest, DisposeDestroysTheHolderAtTheEndOfTheFrame) {
  Plain* p = Plain::Instance();
  // A Ref tests false once its object is gone, so it can still be asked after the destruction,
  // unlike a raw pointer.
  engine::Ref<engine::GameObject> holder = p->gameObject()->SelfRef();
  p->Dispose();
  EXPECT_TRUE(holder);  // still there until the frame ends
  EndFrame();
  EXPECT_FALSE(holder);
  EXPECT_EQ(engine.ObjectCount(), 0);
}

TEST_F(MonoSingletonTest, ADuplicateGoingAwayKeepsTheLiveInstance) {
  Placed* live = Placed::Instance();
  engine::GameObject* extra = engine.CreateObject("Extra");
  extra->AddComponent<Placed>();
  engine.Destroy(extra);
  EndFrame();
  // Destroying another component of the same class must not clear the stored instance, or this
  // access would return something else.
  EXPECT_EQ(Placed::Instance(), live);
}

TEST_F(MonoSingletonTest, AfterQuitInstanceIsNullAndNoObjectIsMade) {
  Quitter* q = Quitter::Instance();
  engine::Ref<engine::GameObject> holder = q->gameObject()->SelfRef();
  engine.SendQuit();
  // Null at once after the quit, before the frame has ended and the holder is gone.
  EXPECT_EQ(Quitter::Instance(), nullptr);
  EndFrame();
  EXPECT_FALSE(holder);
  EXPECT_EQ(Quitter::Instance(), nullptr);
  EXPECT_EQ(engine.ObjectCount(), 0);
}

class Restarted : public frame::MonoSingleton<Restarted> {
  QB_COMPONENT(Restarted)
};

TEST_F(MonoSingletonTest, ANewWorldAfterAQuitMayBuildAgain) {
  ASSERT_NE(Restarted::Instance(), nullptr);
  engine.SendQuit();
  EndFrame();
  EXPECT_EQ(Restarted::Instance(), nullptr);
  // The quit keeps blocking access even after the frame, until this call lifts it for the next
  // world.
  frame::MonoSingletonCreator::NewWorld();
  Restarted* again = Restarted::Instance();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->gameObject()->name, "Restarted");
}

TEST_F(MonoSingletonTest, FindHolderObjectGivesNothingForEmptyPathsOrMissingObjectsWithoutBuild) {
  engine.CreateObject("A");
  // Neither path contains a segment, so nothing is made even though building is allowed.
  EXPECT_EQ(frame::MonoSingletonCreator::FindHolderObject("", true, true), nullptr);
  EXPECT_EQ(frame::MonoSingletonCreator::FindHolderObject("/", true, true), nullptr);
  // The second argument permits building. Without it a missing segment gives null, and the count
  // below shows that no object was left behind.
  EXPECT_EQ(frame::MonoSingletonCreator::FindHolderObject("A/B", false, false), nullptr);
  EXPECT_EQ(engine.ObjectCount(), 1);
  // The first segment already exists, so only its child is built, and the last lookup then finds
  // that child without building.
  engine::GameObject* b = frame::MonoSingletonCreator::FindHolderObject("A/B", true, false);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->name, "B");
  EXPECT_EQ(b->parent(), engine.Find("A"));
  EXPECT_EQ(frame::MonoSingletonCreator::FindHolderObject("A/B", false, false), b);
}

TEST_F(MonoSingletonTest, CreateComponentOnObjectWithoutAPathUsesASingletonOfHolder) {
  Quitter* q = frame::MonoSingletonCreator::CreateComponentOnObject<Quitter>("", false);
  ASSERT_NE(q, nullptr);
  // This direct call with an empty path uses a different holder name from Instance, which uses the
  // class name alone. Passing false leaves the holder to be unloaded with its scene.
  EXPECT_EQ(q->gameObject()->name, "Singleton of Quitter");
  EXPECT_FALSE(q->gameObject()->dontDestroyOnLoad());
}

}  // namespace
