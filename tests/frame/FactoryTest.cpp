/*
 * Checks how the factory hands out pooled objects and cached assets, using small files written to
 * a temporary folder. Objects follow a cycle: a request takes an idle instance from the pool's
 * stack or clones a template, and a return switches the object off and parks it under one shared
 * parent. Sprites, audio clips and animator controllers are instead loaded once per path and
 * shared. Failed loads are remembered too, so several tests add the missing file later and expect
 * the same failure. The exact log text is part of what is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "frame/FactoryManager.h"
#include "tests/common/LogText.h"
#include "tests/common/TestAssets.h"

using frame::FactoryManager;
using frame::FactoryType;
using testkit::CountLogged;
using testkit::Logged;

namespace {

// A valid 2 x 3 PNG.
std::string Png() {
  static const unsigned char bytes[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
      0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x08, 0x06, 0x00, 0x00, 0x00, 0xb9,
      0xea, 0xde, 0x81, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
      0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x30, 0x18, 0x00, 0xa1, 0x79, 0x0b, 0xf5, 0x4d, 0xc4,
      0x9a, 0x07, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // The length is passed explicitly because the data contains zero bytes, at which a plain
  // C-string conversion would stop.
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

class FactoryTest : public ::testing::Test {
 protected:
  // Declared before the engine, so it is destroyed after it and outlives the engine that reads
  // from it.
  TempAssets assets;
  engine::Engine engine;
  engine::GameObject* root = nullptr;
  FactoryManager* factory = nullptr;

  void SetUp() override {
    assets.Write("Resources/Prefab/Game/Block.json", R"({"name":"Block","children":[{"name":"Face"}]})");
    assets.Write("Resources/Prefab/UIPanel/StartPanel.json", R"({"name":"StartPanel"})");
    assets.Write("Resources/Prefab/UI/Img_Mask.json", R"({"name":"Img_Mask"})");
    assets.Write("Resources/Sprite/NormalNumber/Number3.png", Png());
    assets.Write("Resources/Sprite/Sheet/a.png", Png());
    assets.Write("Resources/Sprite/Sheet/b.png", Png());
    // The second sheet sprite carries the same name as the single picture above but points to
    // another file, which gives the shared-cache test its name clash.
    assets.Write(
        "Resources/Sprite/Sheet.json",
        R"({"sprites":[{"name":"a","path":"Sheet/a"},{"name":"NormalNumber/Number3","path":"Sheet/b"}]})");
    assets.Write("Resources/AudioClip/merge.wav", "RIFF");
    assets.Write("Resources/Animator/AnimatorController/Flash.json", R"({"states":["Idle","Flash"]})");
    engine.resources.SetRoot(assets.Path());
    engine::Log::SetStderr(false);
    engine::Log::ClearCapture();
    root = engine.CreateObject("GameManager");
    factory = FactoryManager::Instance();
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs with a null
    // factory.
    ASSERT_NE(factory, nullptr);
    // Returned objects are parked under this parent, so the tests compare parent() with root after
    // a Push.
    factory->SetItemCollectTrans(root);
  }
  void TearDown() override { engine::Log::SetStderr(true); }

  engine::GameObject* Get(const std::string& name, FactoryType t = FactoryType::GameFactory) {
    return factory->GetObjectResource(t, name);
  }
  void Push(const std::string& name, engine::GameObject* go, FactoryType t = FactoryType::GameFactory) {
    factory->PushObjectToFactory(t, name, go);
  }
};

TEST_F(FactoryTest, TheManagerLivesOnItsOwnObject) {
  EXPECT_EQ(factory->gameObject()->name, "FactoryManager");
  EXPECT_EQ(FactoryManager::Instance(), factory);
}

// The clone has no parent, although the idle parent is already set: only returned objects go
// there.
TEST_F(FactoryTest, AFirstRequestInstantiatesACloneAtTheTopLevel) {
  engine::GameObject* go = Get("Block");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->name, "Block(Clone)");
  EXPECT_EQ(go->parent(), nullptr);
  EXPECT_TRUE(go->activeInHierarchy());
  EXPECT_NE(go->Find("Face"), nullptr);
  EXPECT_TRUE(Logged().empty());
}

// Taking an object back out reverses just the deactivation. It stays under the idle parent, so a
// caller that wants it elsewhere must reparent it.
TEST_F(FactoryTest, AReturnedInstanceIsParkedInactiveAndComesBackActivated) {
  engine::GameObject* go = Get("Block");
  Push("Block", go);
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(go->parent(), root);
  engine::GameObject* again = Get("Block");
  EXPECT_EQ(again, go);
  EXPECT_TRUE(again->activeInHierarchy());
  EXPECT_EQ(again->parent(), root);  // until the caller moves it
}

// The pool works as a stack: a then b go in, b then a come out. The third request finds it empty
// and has to clone a new object.
TEST_F(FactoryTest, TheMostRecentlyReturnedInstanceIsTheNextOneOut) {
  engine::GameObject* a = Get("Block");
  engine::GameObject* b = Get("Block");
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b);
  Push("Block", a);
  Push("Block", b);
  EXPECT_EQ(Get("Block"), b);
  EXPECT_EQ(Get("Block"), a);
  engine::GameObject* c = Get("Block");
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
}

// Tries the 3 x 3 pairs of item and pool: three succeed and six fail with three log lines. Block
// is asked of the two UI pools before its own and still loads there, so a miss remembered by one
// pool does not affect another.
TEST_F(FactoryTest, EachPoolLoadsFromItsOwnFolder) {
  struct Case {
    FactoryType type;
    const char* folder;
    const char* item;  // present in that folder only
  };
  const Case cases[] = {{FactoryType::UIPanelFactory, "Prefab/UIPanel/", "StartPanel"},
                        {FactoryType::UIFactory, "Prefab/UI/", "Img_Mask"},
                        {FactoryType::GameFactory, "Prefab/Game/", "Block"}};
  for (const Case& owner : cases) {
    for (const Case& other : cases) {
      SCOPED_TRACE(std::string(owner.item) + " from " + other.folder);
      // Cleared for each pair, so the exact comparison below sees the lines of one request.
      engine::Log::ClearCapture();
      engine::GameObject* go = Get(owner.item, other.type);
      if (&owner == &other) {
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(go->name, std::string(owner.item) + "(Clone)");
        EXPECT_TRUE(Logged().empty());
      } else {
        EXPECT_EQ(go, nullptr);
        std::string item = owner.item;
        EXPECT_EQ(Logged(), (std::vector<std::string>{item + "的资源获取失败",
                                                      "失败路径：" + std::string(other.folder) + item,
                                                      item + "的实例获取失败"}));
      }
    }
  }
}

// Two requests give two of each message, though the file exists by the second one. A template must
// therefore be in place before its name is first requested.
TEST_F(FactoryTest, AMissingTemplateIsReportedAtEveryRequestButLoadedOnce) {
  EXPECT_EQ(Get("Later"), nullptr);
  // Appearing afterwards changes nothing: the miss is remembered.
  assets.Write("Resources/Prefab/Game/Later.json", R"({"name":"Later"})");
  EXPECT_EQ(Get("Later"), nullptr);
  EXPECT_EQ(CountLogged("Later的资源获取失败"), 2);
  EXPECT_EQ(CountLogged("失败路径：Prefab/Game/Later"), 2);
  EXPECT_EQ(CountLogged("Later的实例获取失败"), 2);
}

// A pool's stack comes into being with the first request for a name, so a return under "Other"
// finds none. The object is still switched off and parked, but no later request for "Block" will
// find it.
TEST_F(FactoryTest, ReturningUnderANameNeverRequestedParksWithoutPooling) {
  engine::GameObject* go = Get("Block");
  Push("Other", go);
  EXPECT_EQ(Logged(), std::vector<std::string>{"当前字典没有Other的栈"});
  EXPECT_FALSE(go->activeSelf());
  EXPECT_EQ(go->parent(), root);
  engine::GameObject* next = Get("Block");
  ASSERT_NE(next, nullptr);
  EXPECT_NE(next, go);
}

// b lies on top of the stack when it is destroyed, so the next request has to pass over it to
// reach a. With a gone as well, the one after that clones anew.
TEST_F(FactoryTest, AnIdleInstanceDestroyedMeanwhileIsNotHandedOut) {
  engine::GameObject* a = Get("Block");
  engine::GameObject* b = Get("Block");
  Push("Block", a);
  Push("Block", b);
  engine.Destroy(b);
  engine.Tick(1.0f / 60);
  EXPECT_EQ(Get("Block"), a);
  engine::GameObject* fresh = Get("Block");
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, a);
  EXPECT_TRUE(fresh->activeInHierarchy());
}

// Sharing the parent does not mix the stacks: an object comes back through the pool type and name
// it was returned under.
TEST_F(FactoryTest, TheIdleParentIsSharedByAllPools) {
  engine::GameObject* panel = Get("StartPanel", FactoryType::UIPanelFactory);
  engine::GameObject* mask = Get("Img_Mask", FactoryType::UIFactory);
  Push("StartPanel", panel, FactoryType::UIPanelFactory);
  Push("Img_Mask", mask, FactoryType::UIFactory);
  EXPECT_EQ(panel->parent(), root);
  EXPECT_EQ(mask->parent(), root);
  // Returned to its own pool only.
  EXPECT_EQ(Get("StartPanel", FactoryType::UIPanelFactory), panel);
}

// The cached path is the requested name, without the "Sprite/" folder that the loader puts in
// front.
TEST_F(FactoryTest, SpritesAreLoadedOnceAndShared) {
  engine::Sprite* s = factory->GetSprite("NormalNumber/Number3");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->path, "NormalNumber/Number3");
  EXPECT_EQ(s->width, 2);
  EXPECT_EQ(s->height, 3);
  EXPECT_EQ(factory->GetSprite("NormalNumber/Number3"), s);
}

// The null result is cached like a sprite, so the file written between the two calls is not picked
// up, while the message is logged both times.
TEST_F(FactoryTest, AMissingSpriteIsLoggedAgainWithoutANewLoad) {
  EXPECT_EQ(factory->GetSprite("Late/X"), nullptr);
  EXPECT_EQ(Logged(), std::vector<std::string>{"Late/X的资源加载失败，加载路径为：Sprite/Late/X"});
  assets.Write("Resources/Sprite/Late/X.png", Png());
  EXPECT_EQ(factory->GetSprite("Late/X"), nullptr);
  EXPECT_EQ(CountLogged("Late/X的资源加载失败，加载路径为：Sprite/Late/X"), 2);
}

// This getter reads the cache and does not load: "a" is listed in the sheet on disk, yet the call
// returns null until the sheet has been loaded.
TEST_F(FactoryTest, ASheetSpriteIsNeededBeforeGetMultiOneSprite) {
  EXPECT_EQ(factory->GetMultiOneSprite("a"), nullptr);
  EXPECT_EQ(Logged(), std::vector<std::string>{"需要先使用LoadMultiResources加载图片，才可以使用该函数"});
}

// The order matters here. The single picture is cached first, so loading the sheet afterwards does
// not replace it with Sheet/b. In the other direction, GetSprite("a") succeeds with no
// Sprite/a.png on disk, because the sheet has already filled that name.
TEST_F(FactoryTest, SheetSpritesAndPathSpritesShareOneCache) {
  engine::Sprite* byPath = factory->GetSprite("NormalNumber/Number3");
  ASSERT_NE(byPath, nullptr);
  factory->LoadMultiSprites("Sheet");
  engine::Sprite* a = factory->GetMultiOneSprite("a");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a->file.find("Sheet/a.png"), std::string::npos);
  EXPECT_EQ(factory->GetSprite("a"), a);  // a path equal to a sheet sprite's name
  // A sheet name already cached keeps its first sprite.
  EXPECT_EQ(factory->GetMultiOneSprite("NormalNumber/Number3"), byPath);
}

// Both kinds are requested without folder or extension. The two failures at the end show the
// folder each one is looked up in.
TEST_F(FactoryTest, AudioClipsAndAnimatorControllersAreCachedByPath) {
  engine::AudioClip* clip = factory->GetAudioClip("merge");
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->file, "AudioClip/merge.wav");
  EXPECT_EQ(factory->GetAudioClip("merge"), clip);

  frame::RuntimeAnimatorController* ctl = factory->GetRuntimeAnimatorController("Flash");
  ASSERT_NE(ctl, nullptr);
  EXPECT_EQ(ctl->root["states"][1], "Flash");
  EXPECT_TRUE(Logged().empty());

  EXPECT_EQ(factory->GetAudioClip("nope"), nullptr);
  EXPECT_EQ(factory->GetRuntimeAnimatorController("Nope"), nullptr);
  EXPECT_EQ(Logged(),
            (std::vector<std::string>{"nope的资源加载失败，加载路径为：AudioClip/nope",
                                      "Nope的资源加载失败，加载路径为：Animator/AnimatorController/Nope"}));
}

}  // namespace
