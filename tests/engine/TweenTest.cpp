/*
 * Plays tweens in fixed steps of 1/60 s and checks values and callbacks at exact frame numbers, so
 * 30 frames stand for half a second. The fixture owns an Engine whose Tick advances the clock, the
 * scheduler and the TweenManager; tests read the outcome from a game object, a setter or a log.
 * Handles returned by the manager configure, query and kill tweens, and do nothing once the tween
 * has ended. A sequence takes over the tweens appended to it and runs them on one timeline. End
 * values must match exactly, while values along the way are as a rule compared with a tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Log.h"

using namespace engine;

namespace {

// Sums of this float need not be exact, so a tween of 1 s has to cope with rounding to end in
// frame 60 and not in 61.
constexpr float kFrame = 1.0f / 60.0f;

// ---- Eases --------------------------------------------------------------------------------------

struct EaseCase {
  Ease ease;
  const char* name;
  float t, expected;
};

class TweenEase : public ::testing::TestWithParam<EaseCase> {};

// The two ends are compared exactly because a finished tween has to land on its target; inputs
// outside 0 to 1 must give the same end values.
TEST_P(TweenEase, MatchesTheStandardCurveAtKnownPoints) {
  const EaseCase& c = GetParam();
  EXPECT_NEAR(EaseValue(c.ease, c.t), c.expected, 1e-5) << c.name << "(" << c.t << ")";
  EXPECT_EQ(EaseValue(c.ease, 0), 0.0f) << c.name;
  EXPECT_EQ(EaseValue(c.ease, 1), 1.0f) << c.name;
  EXPECT_EQ(EaseValue(c.ease, -0.5f), 0.0f) << c.name << " clamps below 0";
  EXPECT_EQ(EaseValue(c.ease, 1.5f), 1.0f) << c.name << " clamps above 1";
}

// OutQuad at 0.25, for example, is 1 - 0.75 * 0.75 = 0.4375. The Back rows lie below 0 and above
// 1, since the input is clamped and the result is not. In and out curves mirror each other:
// -0.0876975 for InBack at 0.5, 1 + 0.0876975 for OutBack.
INSTANTIATE_TEST_SUITE_P(TweenEases, TweenEase,
                         ::testing::Values(EaseCase{Ease::Linear, "Linear", 0.3f, 0.3f},
                                           EaseCase{Ease::InQuad, "InQuad", 0.5f, 0.25f},
                                           EaseCase{Ease::OutQuad, "OutQuad", 0.5f, 0.75f},
                                           EaseCase{Ease::OutQuad, "OutQuad", 0.25f, 0.4375f},
                                           EaseCase{Ease::InOutQuad, "InOutQuad", 0.25f, 0.125f},
                                           EaseCase{Ease::InOutQuad, "InOutQuad", 0.75f, 0.875f},
                                           EaseCase{Ease::InCubic, "InCubic", 0.5f, 0.125f},
                                           EaseCase{Ease::OutCubic, "OutCubic", 0.5f, 0.875f},
                                           EaseCase{Ease::InOutCubic, "InOutCubic", 0.25f, 0.0625f},
                                           EaseCase{Ease::InOutCubic, "InOutCubic", 0.75f, 0.9375f},
                                           EaseCase{Ease::InQuart, "InQuart", 0.5f, 0.0625f},
                                           EaseCase{Ease::OutQuart, "OutQuart", 0.5f, 0.9375f},
                                           EaseCase{Ease::InOutQuart, "InOutQuart", 0.25f, 0.03125f},
                                           EaseCase{Ease::InOutQuart, "InOutQuart", 0.75f, 0.96875f},
                                           EaseCase{Ease::InQuint, "InQuint", 0.5f, 0.03125f},
                                           EaseCase{Ease::OutQuint, "OutQuint", 0.5f, 0.96875f},
                                           EaseCase{Ease::InOutQuint, "InOutQuint", 0.25f, 0.015625f},
                                           EaseCase{Ease::InSine, "InSine", 0.5f, 0.2928932f},
                                           EaseCase{Ease::OutSine, "OutSine", 0.5f, 0.7071068f},
                                           EaseCase{Ease::InOutSine, "InOutSine", 0.25f, 0.1464466f},
                                           EaseCase{Ease::InBack, "InBack", 0.5f, -0.0876975f},
                                           EaseCase{Ease::OutBack, "OutBack", 0.5f, 1.0876975f},
                                           EaseCase{Ease::InOutBack, "InOutBack", 0.25f, -0.0996818f},
                                           EaseCase{Ease::InOutBack, "InOutBack", 0.75f, 1.0996818f}));

// ---- Fixture ------------------------------------------------------------------------------------

class TweenTest : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) eng.Tick(kFrame);
  }
  // Inside a callback this is the number of the running frame, counted from 1: a callback due at
  // once in the first Tick reports 1.
  uint64_t Frame() const { return eng.time.frameCount; }
  GameObject* Obj(const char* name = "obj") { return eng.CreateObject(name); }
  Engine eng;
  // Stays below eng because it binds to a member of eng, and members are initialised in
  // declaration order.
  TweenManager& tw = eng.tweens;
};

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
  GameObject* g = Obj();
  // No SetEase here: half way, OutQuad gives 1 - 0.5 * 0.5 = 0.75, so x is 75, where a linear
  // tween would be at 50.
  tw.LocalMove(g, Vec3(100, 0, 0), 1.0f);
  Frames(30);
  EXPECT_NEAR(g->localPosition.x, 75.0f, 1e-3);
  Frames(30);
  EXPECT_EQ(g->localPosition.x, 100.0f);
}

TEST_F(TweenTest, CompletesExactlyOnceInTheLastFrameAtTheExactTarget) {
  GameObject* g = Obj();
  std::vector<uint64_t> done;
  TweenHandle h = tw.LocalMove(g, Vec3(10, 20, 30), 1.0f).SetEase(Ease::InOutQuart).OnComplete([&] {
    done.push_back(Frame());
  });
  EXPECT_TRUE(h.IsActive());
  Frames(59);
  EXPECT_TRUE(done.empty());
  EXPECT_LT(g->localPosition.x, 10.0f);
  Frames(1);
  EXPECT_EQ(done, std::vector<uint64_t>{60});
  EXPECT_EQ(g->localPosition, Vec3(10, 20, 30));
  EXPECT_FALSE(h.IsActive());
  Frames(10);
  EXPECT_EQ(done.size(), 1u);
}

TEST_F(TweenTest, MoveTargetsTheWorldPositionAndLocalMoveTheLocalOne) {
  GameObject* parent = Obj("parent");
  parent->localPosition = Vec3(100, 0, 0);
  parent->localScale = Vec3(2, 2, 1);
  GameObject* a = eng.CreateObject("a", parent);
  GameObject* b = eng.CreateObject("b", parent);
  tw.Move(a, Vec3(300, 50, 0), 0.5f);
  tw.LocalMove(b, Vec3(300, 50, 0), 0.5f);
  Frames(30);
  EXPECT_EQ(a->WorldPosition(), Vec3(300, 50, 0));
  // The world target is converted through the parent: (300 - 100) / 2 = 100 and 50 / 2 = 25.
  // LocalMove ignores the parent.
  EXPECT_EQ(a->localPosition, Vec3(100, 25, 0));
  EXPECT_EQ(b->localPosition, Vec3(300, 50, 0));
}

TEST_F(TweenTest, StartValuesAreTakenWhenTheTweenStartsAfterItsDelay) {
  GameObject* g = Obj();
  // The delay takes 30 frames and the move another 30. The start is read when the delay ends, so
  // the jump to -10 in the meantime counts: half way is (-10 + 10) / 2 = 0.
  TweenHandle h = tw.LocalMove(g, Vec3(10, 0, 0), 0.5f).SetEase(Ease::Linear).SetDelay(0.5f);
  EXPECT_FALSE(h.IsPlaying());
  Frames(15);
  g->localPosition = Vec3(-10, 0, 0);  // moved by someone else while the tween waits
  Frames(14);
  EXPECT_EQ(g->localPosition.x, -10.0f);
  EXPECT_FALSE(h.IsPlaying());
  Frames(1);
  EXPECT_TRUE(h.IsPlaying());
  EXPECT_NEAR(g->localPosition.x, -10.0f, 1e-3);
  Frames(15);
  EXPECT_NEAR(g->localPosition.x, 0.0f, 1e-3) << "half way from where it was when the delay ended";
  Frames(15);
  EXPECT_EQ(g->localPosition.x, 10.0f);
  EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, ScaleRotateAndFloat) {
  GameObject* g = Obj();
  float value = 0;
  tw.Scale(g, Vec3(2, 3, 1), 0.5f).SetEase(Ease::Linear);
  tw.Rotate(g, 90, 0.5f).SetEase(Ease::Linear);
  tw.Float(10, 20, 0.5f, [&](float v) { value = v; }).SetEase(Ease::Linear);
  Frames(15);
  EXPECT_NEAR(g->localScale.x, 1.5f, 1e-4);
  EXPECT_NEAR(g->localScale.y, 2.0f, 1e-4);
  EXPECT_NEAR(g->localRotation, 45.0f, 1e-3);
  EXPECT_NEAR(value, 15.0f, 1e-3);
  Frames(15);
  EXPECT_EQ(g->localScale, Vec3(2, 3, 1));
  EXPECT_EQ(g->localRotation, 90.0f);
  EXPECT_EQ(value, 20.0f);
}

TEST_F(TweenTest, FillColourAndFadeOnImagesAndTexts) {
  GameObject* g = Obj();
  Image* img = g->AddComponent<Image>();
  Image* other = Obj("other")->AddComponent<Image>();
  Text* txt = g->AddComponent<Text>();
  img->fillAmount = 0;
  other->color = Color{1, 1, 1, 1};
  txt->color = Color{0.1f, 0.2f, 0.3f, 1};
  tw.Fill(img, 1, 1.0f).SetEase(Ease::Linear);
  tw.ColorTo(other, Color{0, 0, 0, 0}, 1.0f).SetEase(Ease::Linear);
  tw.Fade(txt, 0, 1.0f).SetEase(Ease::Linear);
  Frames(30);
  EXPECT_NEAR(img->fillAmount, 0.5f, 1e-4);
  EXPECT_NEAR(other->color.r, 0.5f, 1e-4);
  EXPECT_NEAR(other->color.a, 0.5f, 1e-4);
  EXPECT_NEAR(txt->color.a, 0.5f, 1e-4);
  EXPECT_EQ(txt->color.r, 0.1f) << "a fade leaves the colour alone";
  Frames(30);
  EXPECT_EQ(img->fillAmount, 1.0f);
  EXPECT_EQ(other->color, (Color{0, 0, 0, 0}));
  EXPECT_EQ(txt->color, (Color{0.1f, 0.2f, 0.3f, 0}));
  tw.Fade(img, 0.25f, 0.1f);
  Frames(6);
  EXPECT_EQ(img->color.a, 0.25f);
}

TEST_F(TweenTest, TweenStartedDuringAFrameCountsFromTheNextFrame) {
  GameObject* g = Obj();
  uint64_t done = 0;
  eng.scheduler.After(0.05f, [&] {  // frame 3
    // Created in frame 3, the tween takes its three steps in frames 4, 5 and 6. Advancing it in
    // frame 3 already would finish it in frame 5.
    tw.LocalMove(g, Vec3(1, 0, 0), 0.05f).OnComplete([&] { done = Frame(); });
  });
  Frames(10);
  EXPECT_EQ(done, 6u);
}

// ---- Loops --------------------------------------------------------------------------------------

struct LoopCase {
  const char* name;
  // Has to be at least 3 for the test below, which plays 150 frames and expects no completion by
  // then.
  int loops;
  LoopType type;
  float at125, at250, end;  // x after 1.25 s, 2.5 s and at the end (0 -> 10 in 1 s per loop)
};

// TweenTest already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second Test base.
class TweenLoops : public TweenTest, public ::testing::WithParamInterface<LoopCase> {};

TEST_P(TweenLoops, ValuesAlongTheLoopsAndOneCallbackAfterTheLast) {
  const LoopCase& c = GetParam();
  GameObject* g = Obj();
  int done = 0;
  TweenHandle h =
      tw.LocalMove(g, Vec3(10, 0, 0), 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
        ++done;
      });
  Frames(75);
  EXPECT_NEAR(g->localPosition.x, c.at125, 1e-3) << c.name;
  Frames(75);
  EXPECT_NEAR(g->localPosition.x, c.at250, 1e-3) << c.name;
  EXPECT_EQ(done, 0) << c.name;
  // 150 frames are already played, leaving 30 for three loops and 90 for four. The callback runs
  // after the last loop, not once per loop.
  Frames(c.loops * 60 - 150);
  EXPECT_EQ(done, 1) << c.name;
  EXPECT_EQ(g->localPosition.x, c.end) << c.name;
  EXPECT_FALSE(h.IsActive());
}

// At 1.25 s the second loop is a quarter done: Restart is at 2.5, Yoyo on its way back at 7.5,
// Incremental at 10 + 2.5 = 12.5. An odd number of Yoyo loops ends at 10 and an even number at 0;
// Incremental adds 10 per loop and ends at 30.
INSTANTIATE_TEST_SUITE_P(TweenLoopTypes, TweenLoops,
                         ::testing::Values(LoopCase{"Restart", 3, LoopType::Restart, 2.5f, 5.0f, 10.0f},
                                           LoopCase{"Yoyo3", 3, LoopType::Yoyo, 7.5f, 5.0f, 10.0f},
                                           LoopCase{"Yoyo4", 4, LoopType::Yoyo, 7.5f, 5.0f, 0.0f},
                                           LoopCase{"Incremental", 3, LoopType::Incremental, 12.5f, 25.0f,
                                                    30.0f}));

TEST_F(TweenTest, EndlessLoopsKeepRunningUntilKilled) {
  GameObject* g = Obj();
  int done = 0;
  TweenHandle h = tw.LocalMove(g, Vec3(10, 0, 0), 0.5f)
                      .SetEase(Ease::Linear)
                      .SetLoops(-1, LoopType::Yoyo)
                      .OnComplete([&] { ++done; });
  // 3600 frames make 120 legs of 30. That is even, so the next leg runs forward from 0 and 15 more
  // frames bring x to 5. The looser tolerance there leaves room for rounding over a minute of
  // steps.
  Frames(60 * 60);
  EXPECT_TRUE(h.IsActive());
  EXPECT_EQ(done, 0);
  Frames(15);  // half way through a forward leg
  EXPECT_NEAR(g->localPosition.x, 5.0f, 1e-2);
  h.Kill(true);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(g->localPosition.x, 10.0f) << "an endless tween completes at the end of the loop it is in";
}

TEST_F(TweenTest, EndlessIncrementalKilledWithCompletionEndsTheLoopItIsIn) {
  GameObject* g = Obj();
  int done = 0;
  TweenHandle h =
      tw.LocalMove(g, Vec3(10, 0, 0), 0.5f).SetLoops(-1, LoopType::Incremental).OnComplete([&] { ++done; });
  Frames(75);  // half way through the third loop
  // With the default ease the third loop stands at about 20 + 7.5 = 27.5. Completion takes it to
  // the end of that loop, 30, since an endless tween has no last loop to jump to.
  EXPECT_GT(g->localPosition.x, 20.0f);
  h.Kill(true);
  EXPECT_EQ(g->localPosition.x, 30.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, EndlessSequenceKilledWithCompletionEndsTheLoopItIsIn) {
  GameObject* g = Obj();
  int done = 0;
  TweenHandle seq = tw.Sequence();
  seq.Append(tw.LocalMove(g, Vec3(10, 0, 0), 0.5f))
      .Append(tw.Scale(g, Vec3(2, 2, 2), 0.5f))
      .SetLoops(-1)
      .OnComplete([&] { ++done; });
  Frames(150);
  seq.Kill(true);
  EXPECT_EQ(g->localPosition.x, 10.0f);
  EXPECT_EQ(g->localScale, Vec3(2, 2, 2));
  EXPECT_EQ(done, 1);
}

// ---- Kill ---------------------------------------------------------------------------------------

TEST_F(TweenTest, KillWithoutCompletionStopsWhereItIsAndCallsNothing) {
  GameObject* g = Obj();
  int done = 0;
  TweenHandle h = tw.LocalMove(g, Vec3(10, 0, 0), 1.0f).OnComplete([&] { ++done; });
  Frames(30);
  float x = g->localPosition.x;
  h.Kill();
  Frames(60);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(g->localPosition.x, x);
  EXPECT_FALSE(h.IsActive());
  h.Kill(true);  // an inert handle does nothing
  // The setters can still be chained on a dead handle, but they do not revive the tween and the
  // new callback does not run.
  h.SetLoops(3).SetDelay(1).OnComplete([&] { ++done; });
  Frames(60);
  EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, KillWithCompletionJumpsToTheEndOfAllLoopsAndCallsOnce) {
  GameObject* g = Obj();
  int done = 0;
  TweenHandle h =
      tw.LocalMove(g, Vec3(10, 0, 0), 1.0f).SetLoops(3, LoopType::Incremental).OnComplete([&] { ++done; });
  Frames(10);
  // Ten frames into the first of three loops, the jump goes to the end of the last: 3 * 10 = 30.
  // The 200 frames after it show that nothing is still running.
  h.Kill(true);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(g->localPosition.x, 30.0f);
  Frames(200);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(g->localPosition.x, 30.0f);
}

TEST_F(TweenTest, KillWithCompletionDuringTheDelayStillReachesTheEnd) {
  GameObject* g = Obj();
  g->localPosition = Vec3(3, 0, 0);
  int done = 0;
  tw.LocalMove(g, Vec3(10, 0, 0), 1.0f).SetDelay(2).OnComplete([&] { ++done; });
  Frames(5);
  // Just 5 of the 120 delay frames have passed, so the tween has not begun; completion still has
  // to put x at 10 and run the callback. The return value counts the tweens killed.
  EXPECT_EQ(tw.KillTweensOf(g, true), 1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(g->localPosition.x, 10.0f);
}

TEST_F(TweenTest, KillTweensOfTouchesOnlyThatObjectIncludingItsImages) {
  GameObject* a = Obj("a");
  GameObject* b = Obj("b");
  Image* img = a->AddComponent<Image>();
  int doneA = 0, doneB = 0;
  tw.LocalMove(a, Vec3(10, 0, 0), 1).OnComplete([&] { ++doneA; });
  tw.Fill(img, 0, 1).OnComplete([&] { ++doneA; });
  tw.LocalMove(b, Vec3(10, 0, 0), 1).OnComplete([&] { ++doneB; });
  // The Fill targets a component, yet it is counted with the object that holds it, giving 2.
  // Completion is off by default, so doneA stays 0.
  EXPECT_EQ(tw.KillTweensOf(a), 2);
  EXPECT_EQ(tw.ActiveCount(), 1);
  Frames(60);
  EXPECT_EQ(doneA, 0);
  EXPECT_EQ(doneB, 1);
}

TEST_F(TweenTest, KillAllWithCompletionCallsEveryCallback) {
  std::vector<int> done;
  for (int i = 0; i < 3; ++i) tw.Float(0, 1, 1, [](float) {}).OnComplete([&done, i] { done.push_back(i); });
  // No frame has run yet: the callbacks come from inside KillAll, here in the order of creation.
  tw.KillAll(true);
  EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(tw.ActiveCount(), 0);
}

// ---- Destroyed targets --------------------------------------------------------------------------

TEST_F(TweenTest, DestroyedTargetKillsItsTweensSilently) {
  GameObject* g = Obj();
  Image* img = g->AddComponent<Image>();
  GameObject* keep = Obj("keep");
  int done = 0, kept = 0;
  TweenHandle move = tw.Move(g, Vec3(10, 0, 0), 1).OnComplete([&] { ++done; });
  TweenHandle fill = tw.Fill(img, 0, 1).OnComplete([&] { ++done; });
  TweenHandle shake = tw.ShakeRotation(g, 1, 30).OnComplete([&] { ++done; });
  tw.LocalMove(keep, Vec3(5, 0, 0), 1).OnComplete([&] { ++kept; });
  Frames(10);
  eng.Destroy(g);
  // The object still lives through this frame and is destroyed at its end; the next frame's update
  // is the first to run without it.
  Frames(1);
  Frames(1);
  EXPECT_FALSE(move.IsActive());
  EXPECT_FALSE(fill.IsActive());
  EXPECT_FALSE(shake.IsActive());
  move.Kill(true);
  Frames(60);
  EXPECT_EQ(done, 0);
  EXPECT_EQ(kept, 1);
}

TEST_F(TweenTest, TweenOnADetachedObjectThatGoesAwayEndsSilently) {
  int done = 0;
  TweenHandle h;
  {
    // Not created by the engine, so it dies at the closing brace with no Destroy call, and the
    // next update has to end the tween without its target.
    GameObject g("detached");
    h = tw.LocalMove(&g, Vec3(1, 0, 0), 1).OnComplete([&] { ++done; });
    Frames(5);
    EXPECT_GT(g.localPosition.x, 0.0f);
  }
  Frames(1);
  EXPECT_FALSE(h.IsActive());
  h.Kill(true);
  EXPECT_EQ(done, 0);
}

TEST_F(TweenTest, FloatBoundToAnOwnerDiesWithIt) {
  GameObject* owner = Obj();
  int sets = 0, done = 0;
  // A Float has a setter and no target of its own; the last argument ties it to an object so that
  // it ends with that object. Here the setter runs in frames 1 to 6.
  tw.Float(
        0, 1, 1, [&](float) { ++sets; }, owner)
      .OnComplete([&] { ++done; });
  Frames(5);
  EXPECT_EQ(sets, 5);
  eng.Destroy(owner);
  Frames(60);
  EXPECT_EQ(sets, 6) << "still set in the frame whose end destroys the owner";
  EXPECT_EQ(done, 0);
}

// ---- Shake --------------------------------------------------------------------------------------

std::vector<float> ShakePath(uint64_t seed) {
  Engine eng;
  eng.random.Seed(seed);
  GameObject* g = eng.CreateObject("g");
  g->localRotation = 12;
  eng.tweens.ShakeRotation(g, 0.5f, 20, 10);
  std::vector<float> path;
  // 30 frames cover the whole 0.5 s, so the last entry is the angle after the shake has ended.
  for (int i = 0; i < 30; ++i) {
    eng.Tick(kFrame);
    path.push_back(g->localRotation);
  }
  return path;
}

TEST(TweenShake, IsRepeatableStaysWithinStrengthAndEndsAtTheStartAngle) {
  auto a = ShakePath(7), b = ShakePath(7), c = ShakePath(8);
  EXPECT_EQ(a, b) << "same seed, same shake";
  EXPECT_NE(a, c);
  ASSERT_EQ(a.size(), 30u);
  EXPECT_EQ(a.back(), 12.0f);
  float widest = 0;
  for (float r : a) {
    EXPECT_LE(std::fabs(r - 12), 20.0f + 1e-3f);
    widest = std::max(widest, std::fabs(r - 12));
  }
  EXPECT_GT(widest, 5.0f) << "it does shake";
}

TEST(TweenShake, DetachedManagerUsesItsOwnFixedGenerator) {
  auto run = [] {
    // No engine here: the test calls Update itself, and 18 frames fill the 0.3 s. Each run builds
    // a new manager, so equal paths mean that its generator starts from the same state.
    TweenManager m;
    GameObject g("g");
    m.ShakeRotation(&g, 0.3f, 10);
    std::vector<float> path;
    for (int i = 0; i < 18; ++i) {
      m.Update(kFrame);
      path.push_back(g.localRotation);
    }
    return path;
  };
  auto a = run(), b = run();
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.back(), 0.0f);
}

// ---- Sequences ----------------------------------------------------------------------------------

TEST_F(TweenTest, SequenceAppendJoinIntervalAndCallbackOrderAndTiming) {
  GameObject* g = Obj();
  std::vector<std::string> log;
  auto note = [&](const char* what) { log.push_back(std::string(what) + "@" + std::to_string(Frame())); };
  TweenHandle seq = tw.Sequence();
  // The move runs from 0 to 1 s and the joined scale from 0 to 0.5 s; the pause lasts until 1.5 s,
  // where the callback fires, and the rotation ends at 2.5 s. That gives frames 30, 60, 90 and
  // 150, and the sequence's own callback follows the rotation's in the same frame.
  seq.Append(tw.LocalMove(g, Vec3(10, 0, 0), 1).SetEase(Ease::Linear).OnComplete([&] { note("move"); }))
      .Join(tw.Scale(g, Vec3(2, 2, 2), 0.5f).SetEase(Ease::Linear).OnComplete([&] { note("scale"); }))
      .AppendInterval(0.5f)
      .AppendCallback([&] { note("callback"); })
      .Append(tw.Rotate(g, 90, 1).SetEase(Ease::Linear).OnComplete([&] { note("rotate"); }))
      .OnComplete([&] { note("sequence"); });
  EXPECT_EQ(tw.ActiveCount(), 1) << "the sequence owns its tweens";
  Frames(15);
  EXPECT_NEAR(g->localPosition.x, 2.5f, 1e-3);
  EXPECT_NEAR(g->localScale.x, 1.5f, 1e-3) << "joined: runs alongside the move";
  Frames(105);  // 2 s
  EXPECT_NEAR(g->localRotation, 45.0f, 1e-2);
  Frames(30);
  EXPECT_EQ(log,
            (std::vector<std::string>{"scale@30", "move@60", "callback@90", "rotate@150", "sequence@150"}));
  EXPECT_EQ(g->localPosition.x, 10.0f);
  EXPECT_EQ(g->localRotation, 90.0f);
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, JoinAfterAnIntervalStartsWithTheInterval) {
  GameObject* g = Obj();
  uint64_t done = 0;
  // Join lines up with the start of the item appended last, here the interval at 0.5 s. The scale
  // ends at 0.5 + 0.25 = 0.75 s, frame 45.
  tw.Sequence()
      .Append(tw.LocalMove(g, Vec3(1, 0, 0), 0.5f))
      .AppendInterval(1)
      .Join(tw.Scale(g, Vec3(2, 2, 2), 0.25f).OnComplete([&] { done = Frame(); }));
  Frames(120);
  EXPECT_EQ(done, 45u);
}

TEST_F(TweenTest, AppendedMovesOnOneObjectChainFromWhereTheLastEnded) {
  GameObject* g = Obj();
  tw.Sequence()
      .Append(tw.LocalMove(g, Vec3(10, 0, 0), 1).SetEase(Ease::Linear))
      .Append(tw.LocalMove(g, Vec3(20, 5, 0), 1).SetEase(Ease::Linear));
  // Half a second into the second move, x is 10 + 5 = 15 and y is 2.5. The second move starts from
  // where the first one ended; starting from 0 would give x = 10.
  Frames(90);
  EXPECT_NEAR(g->localPosition.x, 15.0f, 1e-3);
  EXPECT_NEAR(g->localPosition.y, 2.5f, 1e-3);
  Frames(30);
  EXPECT_EQ(g->localPosition, Vec3(20, 5, 0));
}

TEST_F(TweenTest, TweenInASequenceIsNotUpdatedOnItsOwn) {
  GameObject* g = Obj();
  TweenHandle move = tw.LocalMove(g, Vec3(10, 0, 0), 0.5f);
  // The move now belongs to the sequence and begins after the 60 frames of the interval, so it
  // ends in frame 90. Killing it through its own handle has no effect, though the handle reports
  // it as active.
  tw.Sequence().AppendInterval(1).Append(move);
  Frames(30);
  EXPECT_EQ(g->localPosition.x, 0.0f) << "waits for its place in the sequence";
  EXPECT_TRUE(move.IsActive());
  move.Kill();  // owned by the sequence: cannot be killed on its own
  Frames(60);
  EXPECT_EQ(g->localPosition.x, 10.0f);
}

TEST_F(TweenTest, LoopingSequenceRestartsFromTheFirstPositionEveryLoop) {
  // A hint that moves right then up, rests, and starts over.
  GameObject* hint = Obj("hint");
  int rests = 0;
  TweenHandle seq = tw.Sequence();
  // One loop is 0.5 + 0.5 + 1 = 2 s or 120 frames, with the callback at frame 60 of it. Frame 135
  // is 15 frames into the second loop, half way through the first move, so x is 90.
  seq.Append(tw.LocalMove(hint, Vec3(180, 0, 0), 0.5f).SetEase(Ease::InOutQuad))
      .Append(tw.LocalMove(hint, Vec3(180, 180, 0), 0.5f).SetEase(Ease::InOutQuad))
      .AppendCallback([&] { ++rests; })
      .AppendInterval(1)
      .SetLoops(-1);
  Frames(60);
  EXPECT_EQ(hint->localPosition, Vec3(180, 180, 0));
  EXPECT_EQ(rests, 1);
  Frames(60 + 15);  // a quarter into the second loop
  EXPECT_NEAR(hint->localPosition.x, 90.0f, 1e-2);
  EXPECT_EQ(hint->localPosition.y, 0.0f) << "back at the start of the loop, not where the last loop ended";
  Frames(45);
  EXPECT_EQ(hint->localPosition, Vec3(180, 180, 0));
  EXPECT_EQ(rests, 2);
  Frames(120 * 10);
  EXPECT_EQ(rests, 12);
  EXPECT_TRUE(seq.IsActive());
  seq.Kill();
  Frames(120);
  EXPECT_EQ(rests, 12);
}

TEST_F(TweenTest, RestartPutsLaterTweensOfOtherPropertiesBackToTheirStart) {
  GameObject* g = Obj();
  tw.Sequence()
      .Append(tw.LocalMove(g, Vec3(10, 0, 0), 1).SetEase(Ease::Linear))
      .Append(tw.Scale(g, Vec3(3, 3, 3), 1).SetEase(Ease::Linear))
      .Append(tw.Fill(g->AddComponent<Image>(), 0, 1).SetEase(Ease::Linear))
      .SetLoops(2);
  // A loop is 180 frames, so 30 are played in the second. The restart has to put scale and fill
  // back to 1 at once, although their turns come later in the loop.
  Frames(180 + 30);
  EXPECT_NEAR(g->localPosition.x, 5.0f, 1e-3);
  EXPECT_EQ(g->localScale, Vec3(1, 1, 1)) << "the scale has not begun in this loop";
  EXPECT_EQ(g->GetComponent<Image>()->fillAmount, 1.0f);
  Frames(60);
  EXPECT_NEAR(g->localScale.x, 2.0f, 1e-3);
}

TEST_F(TweenTest, YoyoSequencePlaysBackwardsOnOddLoops) {
  GameObject* g = Obj();
  tw.Sequence()
      .Append(tw.LocalMove(g, Vec3(10, 0, 0), 1).SetEase(Ease::Linear))
      .Append(tw.LocalMove(g, Vec3(10, 10, 0), 1).SetEase(Ease::Linear))
      .SetLoops(2, LoopType::Yoyo);
  // The second loop runs the timeline backwards: 2.5 s shows the state of 1.5 s, with x at 10 and
  // y at 5, and 3.5 s shows that of 0.5 s. After 4 s the object is back at the origin.
  Frames(150);  // half a second back from the end
  EXPECT_NEAR(g->localPosition.x, 10.0f, 1e-3);
  EXPECT_NEAR(g->localPosition.y, 5.0f, 1e-3);
  Frames(60);
  EXPECT_NEAR(g->localPosition.x, 5.0f, 1e-3);
  EXPECT_EQ(g->localPosition.y, 0.0f);
  Frames(30);
  EXPECT_EQ(g->localPosition, Vec3(0, 0, 0));
}

TEST_F(TweenTest, SequenceDelayAndKillWithCompletion) {
  GameObject* g = Obj();
  std::vector<std::string> log;
  TweenHandle seq = tw.Sequence();
  seq.Append(tw.LocalMove(g, Vec3(10, 0, 0), 1))
      .AppendCallback([&] { log.push_back("callback"); })
      .Append(tw.Scale(g, Vec3(3, 3, 3), 1))
      .SetDelay(0.5f)
      .OnComplete([&] { log.push_back("done"); });
  Frames(29);
  EXPECT_EQ(g->localPosition.x, 0.0f);
  EXPECT_FALSE(seq.IsPlaying());
  Frames(2);
  EXPECT_TRUE(seq.IsPlaying());
  EXPECT_GT(g->localPosition.x, 0.0f);
  seq.Kill(true);
  EXPECT_EQ(g->localPosition.x, 10.0f);
  EXPECT_EQ(g->localScale, Vec3(3, 3, 3));
  EXPECT_EQ(log, std::vector<std::string>{"done"}) << "a jump to the end calls only the completion";
}

TEST_F(TweenTest, SequenceWhoseTargetIsDestroyedEndsSilently) {
  GameObject* a = Obj("a");
  GameObject* b = Obj("b");
  std::vector<std::string> log;
  TweenHandle seq = tw.Sequence();
  seq.Append(tw.LocalMove(a, Vec3(10, 0, 0), 0.5f))
      .Append(tw.LocalMove(b, Vec3(10, 0, 0), 0.5f))
      .AppendCallback([&] { log.push_back("callback"); })
      .OnComplete([&] { log.push_back("done"); });
  Frames(10);
  // b goes while the move of a is still running, before b's own tween has had its turn. That ends
  // the whole sequence, and neither callback runs in the frames that follow.
  eng.Destroy(b);
  Frames(60);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(seq.IsActive());
}

TEST_F(TweenTest, CallbacksOnlySequenceAndNestedSequence) {
  std::vector<std::string> log;
  TweenHandle inner = tw.Sequence();
  // Appended at 0.5 s of the outer sequence, so this callback falls at 0.5 + 0.25 = 0.75 s, frame
  // 45. The outer callback appended after it is due at the same moment and runs second.
  inner.AppendInterval(0.25f).AppendCallback([&] { log.push_back("inner@" + std::to_string(Frame())); });
  tw.Sequence()
      .AppendCallback([&] { log.push_back("first@" + std::to_string(Frame())); })
      .AppendInterval(0.5f)
      .Append(inner)
      .AppendCallback([&] { log.push_back("last@" + std::to_string(Frame())); });
  Frames(60);
  EXPECT_EQ(log, (std::vector<std::string>{"first@1", "inner@45", "last@45"}));
}

TEST_F(TweenTest, SequenceRefusesTweensThatCannotJoinIt) {
  GameObject* g = Obj();
  TweenHandle running = tw.LocalMove(g, Vec3(5, 0, 0), 1).SetEase(Ease::Linear);
  Frames(1);
  TweenHandle seq = tw.Sequence();
  Log::ClearCapture();
  seq.Append(running);  // already playing on its own
  seq.Append(seq);      // itself
  int warnings = 0;
  for (auto& e : Log::Captured()) warnings += e.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 2);
  // With the frame played before the Append calls this makes 60, the full length of the refused
  // tween.
  Frames(59);
  EXPECT_EQ(g->localPosition.x, 5.0f) << "the refused tween ran on its own";
  EXPECT_FALSE(seq.IsActive()) << "an empty sequence completes at once";
}

// ---- Callbacks that change the set of tweens -----------------------------------------------------

TEST_F(TweenTest, CompletionMayStartAndKillOtherTweens) {
  GameObject* g = Obj();
  GameObject* h = Obj("h");
  std::vector<std::string> log;
  TweenHandle victim = tw.LocalMove(h, Vec3(100, 0, 0), 1).OnComplete([&] { log.push_back("victim"); });
  TweenHandle chained;
  // Runs in frame 30 during the manager's update, and starts and kills tweens there. The chained
  // move takes frames 31 to 60 from x = 10, and the victim, due in frame 60, is stopped before it
  // arrives.
  tw.LocalMove(g, Vec3(10, 0, 0), 0.5f).OnComplete([&] {
    log.push_back("first");
    victim.Kill();
    chained = tw.LocalMove(g, Vec3(20, 0, 0), 0.5f).OnComplete([&] { log.push_back("second"); });
    for (int i = 0; i < 20; ++i) tw.Float(0, 1, 0.1f, [](float) {});  // reuses freed slots
  });
  Frames(30);
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  EXPECT_EQ(g->localPosition.x, 10.0f);
  Frames(30);
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(g->localPosition.x, 20.0f);
  EXPECT_LT(h->localPosition.x, 100.0f);
  EXPECT_FALSE(victim.IsActive());
}

TEST_F(TweenTest, CompletionMayKillWithCompletionATweenDueInTheSameFrame) {
  std::vector<std::string> log;
  TweenHandle b;
  // Both tweens end in frame 30. The callback of a completes b early, so the update must then pass
  // over b, or it would be logged twice. b is captured by reference because it is assigned further
  // down.
  tw.Float(0, 1, 0.5f, [](float) {}).OnComplete([&] {
    log.push_back("a");
    b.Kill(true);
  });
  b = tw.Float(0, 1, 0.5f, [](float) {}).OnComplete([&] { log.push_back("b"); });
  Frames(40);
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
}

TEST_F(TweenTest, SetterThatKillsItsOwnTween) {
  TweenHandle self;
  int sets = 0;
  // The kill arrives while the manager is inside this setter; the remaining 27 frames must not
  // call it again.
  self = tw.Float(0, 1, 1, [&](float) {
    if (++sets == 3) self.Kill();
  });
  Frames(30);
  EXPECT_EQ(sets, 3);
  EXPECT_FALSE(self.IsActive());
}

TEST_F(TweenTest, OldHandleDoesNotReachATweenThatReusedItsSlot) {
  TweenHandle old = tw.Float(0, 1, 0.1f, [](float) {});
  old.Kill();
  float v = 0;
  TweenHandle fresh = tw.Float(0, 1, 1, [&](float x) { v = x; }).SetEase(Ease::Linear);
  // Differing ids keep the old handle away from the new tween. Had SetLoops(5) reached it, the new
  // tween would still be active after 60 frames.
  EXPECT_NE(old.Id(), fresh.Id());
  old.Kill();
  old.SetLoops(5);
  EXPECT_TRUE(fresh.IsActive());
  Frames(60);
  EXPECT_EQ(v, 1.0f);
  EXPECT_FALSE(fresh.IsActive());
}

// ---- Capacity -----------------------------------------------------------------------------------

TEST_F(TweenTest, GoingPastTheCapacityKeepsWorkingWithOneWarning) {
  tw.SetCapacity(500, 50);
  EXPECT_EQ(tw.TweenCapacity(), 500);
  EXPECT_EQ(tw.SequenceCapacity(), 50);
  Log::ClearCapture();
  int done = 0;
  for (int i = 0; i < 700; ++i) tw.Float(0, 1, 0.5f, [](float) {}).OnComplete([&] { ++done; });
  for (int i = 0; i < 60; ++i) tw.Sequence().AppendInterval(0.5f).OnComplete([&] { ++done; });
  EXPECT_EQ(tw.ActiveCount(), 760);
  Frames(30);
  EXPECT_EQ(done, 760);
  int warnings = 0;
  // Both limits were passed, by 200 tweens and 10 sequences, yet each warns once and not once per
  // item beyond it.
  for (auto& e : Log::Captured())
    warnings += e.level == LogLevel::Warning && e.text.find("tweens") != std::string::npos;
  EXPECT_EQ(warnings, 2) << "one for tweens, one for sequences";
  Log::ClearCapture();
  // The earlier 760 have ended, so 400 live tweens stay below 500.
  for (int i = 0; i < 400; ++i) tw.Float(0, 1, 0.5f, [](float) {});
  EXPECT_TRUE(Log::Captured().empty()) << "within the capacity again";
}

}  // namespace
