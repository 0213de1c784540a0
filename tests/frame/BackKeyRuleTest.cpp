// What the host learns of a Back press (a browser page leaves on the start screen only), on the
// game's own screens in-process.
#include <gtest/gtest.h>

#include "GameWorld.h"
#include "board/BoardRegistry.h"
#include "challenges/ChallengesRegistry.h"
#include "frame/BackKeyRule.h"
#include "frame/MergeGameSceneState.h"

namespace {

using frame::BackKeyRule;
using frame::BackKeyUse;
using frametest::GameWorld;

const char* UseName(BackKeyUse u) {
  switch (u) {
    case BackKeyUse::Pressed:
      return "pressed";
    case BackKeyUse::Kept:
      return "kept";
    case BackKeyUse::Unused:
      return "unused";
  }
  return "?";
}

TEST(BackKeyRule, TheHostIsToldWhetherTheGameUsedABackPress) {
  GameWorld world;
  board::RegisterBoardComponents();
  challenges::RegisterChallengeComponents();
  world.Start(QUORBIT_ASSET_DIR, {{"isNewUser", false}, {"dailyChallengeShowTimes", 3}});
  BackKeyRule* rule = world.Root()->gameObject()->GetComponent<BackKeyRule>();
  ASSERT_NE(rule, nullptr) << "the kept root carries the rule";

  // Each moment: what a press would do, then a press and what the rule recorded of it.
  struct Moment {
    const char* what;
    std::function<void()> reach;
    BackKeyUse use;
    const char* stateAfter;
  } moments[] = {
      {"the loading screen", [&] { world.Run(1); }, BackKeyUse::Unused, "LoadingSceneState"},
      {"the start screen", [&] { world.Run(7); }, BackKeyUse::Unused, "StartSceneState"},
      {"the calendar", [&] { world.Facade()->ShowPanelInDict("DailyChallenge"); }, BackKeyUse::Pressed,
       "StartSceneState"},
      {"the change to the game screen",
       [&] { world.Facade()->ChangeSceneState<frame::MergeGameSceneState>(); }, BackKeyUse::Kept,
       "MergeGameSceneState"},
      {"the running round", [&] { world.Run(5); }, BackKeyUse::Pressed, "MergeGameSceneState"},
      {"the pause panel (its close)", [] {}, BackKeyUse::Pressed, "MergeGameSceneState"},
  };
  for (const Moment& m : moments) {
    SCOPED_TRACE(m.what);
    m.reach();
    EXPECT_STREQ(UseName(BackKeyRule::WhatAPressWouldDo()), UseName(m.use));
    world.eng->PushKey("back");
    world.Frames(1);
    EXPECT_STREQ(UseName(rule->lastUse), UseName(m.use));
    EXPECT_EQ(rule->lastPressFrame, world.eng->time.frameCount);
    EXPECT_EQ(world.StateName(), m.stateAfter);
  }
  // The round is running again, and a frame without a press leaves the record alone.
  const uint64_t last = rule->lastPressFrame;
  world.Frames(3);
  EXPECT_EQ(rule->lastPressFrame, last);
}

}  // namespace
