// The one way panels reach the game (the record and the facade) and the one sprite call they use.
#include <gtest/gtest.h>

#include "engine/Drawables.h"
#include "frame/FactoryManager.h"
#include "frame/GameContext.h"
#include "frame/UIHelpers.h"
#include "player/PlayerManager.h"
#include "tests/frame/GameWorld.h"

namespace {

using frame::GameContext;

TEST(GameContextTest, WithoutARootOnlyAGivenRecordIsSeen) {
  ASSERT_EQ(frame::GameManager::Instance(), nullptr);
  EXPECT_EQ(GameContext::Players(), nullptr);
  EXPECT_EQ(GameContext::Facade(), nullptr);
  player::PlayerManager given;
  GameContext::SetPlayers(&given);
  EXPECT_EQ(GameContext::Players(), &given);
  GameContext::SetPlayers(nullptr);
  EXPECT_EQ(GameContext::Players(), nullptr);
}

TEST(GameContextTest, TheRootsRecordAndFacadeUnlessAFixtureGivesItsOwn) {
  frametest::GameWorld world;
  TempAssets probe;
  frametest::WriteProbeAssets(probe);
  world.Start(probe.Path(), frametest::Record(false, false));
  ASSERT_NE(world.Root(), nullptr);
  EXPECT_EQ(GameContext::Players(), world.Root()->playerManager.get());
  EXPECT_EQ(GameContext::Facade(), world.Facade());
  player::PlayerManager given;
  GameContext::SetPlayers(&given);
  EXPECT_EQ(GameContext::Players(), &given);
  GameContext::SetPlayers(nullptr);
  EXPECT_EQ(GameContext::Players(), world.Root()->playerManager.get());
}

// Every panel's sprite call: the path itself while no factory runs (tools, bare tests); with the
// factory, only a picture it has, so a missing one keeps what was shown.
TEST(UIHelpersTest, ASpriteGoesThroughTheFactoryWhenItRunsElseThePathIsSet) {
  {
    ASSERT_FALSE(engine::Engine::HasCurrent());
    engine::Image loose;
    frame::ui::SetSprite(&loose, "StartPanel/Effect");
    EXPECT_EQ(loose.sprite, "StartPanel/Effect");
  }
  engine::Engine eng;
  TempAssets assets;
  eng.resources.SetRoot(assets.Path());
  engine::Log::SetStderr(false);
  engine::GameObject* go = eng.CreateObject("img");
  auto* img = go->AddComponent<engine::Image>();
  img->SetSprite("StartPanel/Effect");
  const frame::ui::GameObjectRef ref = go->SelfRef();
  frame::ui::SetSprite(ref, "StartPanel/NoSuchPicture");
  ASSERT_NE(frame::FactoryManager::Instance(), nullptr);
  EXPECT_EQ(img->sprite, "StartPanel/Effect");
  frame::ui::SetSprite(frame::ui::GameObjectRef(), "StartPanel/Effect");  // no object: nothing
  frame::ui::SetSprite(static_cast<engine::Image*>(nullptr), "StartPanel/Effect");
  engine::Log::SetStderr(true);
}

}  // namespace
