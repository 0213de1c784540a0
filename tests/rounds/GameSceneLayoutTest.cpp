// The game screen's layout: what the board controller and the driver rely on.
#include <algorithm>
#include <cmath>
#include <set>

#include "GameScreenFixture.h"
#include "board/MergeConstantManager.h"
#include "engine/DrawList.h"
#include "engine/Layout.h"
#include "frame/BackKey.h"

namespace roundstest {
namespace {

class GameSceneLayoutTest : public GameScreenTest {};

TEST_F(GameSceneLayoutTest, EverySceneReferenceOfTheControllerIsSet) {
  Open();
  std::vector<std::string> missing;
  for (const auto& r : MergeGameLogic::kSceneRefs)
    if (!(logic->*r.member)) missing.push_back(r.name);
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
  // The one name used twice on the screen: the controller's is the score panel.
  EXPECT_NE(logic->pnl_Score.get()->GetComponentByName("GameScorePanel"), nullptr);
  EXPECT_EQ(logic->img_NormalTwenty.get(), Obj("normalGameTitlePanel/img_Twenty"));
  EXPECT_EQ(logic->img_CurTargetNumber.get(), Obj("dailyChallengeTitlePanel/img_CurTargetNumber"));
}

TEST_F(GameSceneLayoutTest, TheBoardSpaceIsTheWorldSpace) {
  Open();
  for (engine::GameObject* g : {logic->emp_Blocks.get(), logic->emp_BlockBgs.get(),
                                logic->emp_Particles.get(), logic->img_NewUserGuide.get()->parent()}) {
    SCOPED_TRACE(g->name);
    const engine::Vec3 p = g->WorldPosition();
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);
    EXPECT_EQ(g->WorldScale().x, 1);
    EXPECT_EQ(g->WorldScale().y, 1);
    EXPECT_EQ(g->WorldRotation(), 0);
  }
  // The 48 background cells come from the pool, not from the layout.
  EXPECT_EQ(logic->emp_BlockBgs.get()->ChildCount(), 48);
}

// The frame shows whole on a 9:16 screen (1080 units wide) and holds every tile; the blocks'
// clip holds every cell and hides the incoming row until it rises out from under the frame.
TEST_F(GameSceneLayoutTest, TheFrameFitsTheViewAndTheIncomingRowStaysUnderIt) {
  Open();
  engine::GameObject* frame = Obj("img_BoardFrame");
  ASSERT_NE(frame, nullptr);
  const engine::Vec2 size = eng->resources.SpriteSize("Game/board_frame");
  const engine::Vec3 at = frame->WorldPosition();
  EXPECT_LE(size.x, 1080);
  const engine::GameObject* blocks = logic->emp_Blocks.get();
  const engine::Rect clip = blocks->clipChildren;
  ASSERT_GT(clip.w, 0);
  for (int i = 0; i < 48; ++i) {
    SCOPED_TRACE(i);
    const engine::Vec3 c = MergeGameLogic::CalBlockPos(i);
    for (float dx : {-80.f, 80.f})
      for (float dy : {-80.f, 80.f}) {
        EXPECT_LE(std::fabs(c.x + dx - at.x), size.x / 2) << "tile outside the frame";
        EXPECT_LE(std::fabs(c.y + dy - at.y), size.y / 2) << "tile outside the frame";
        EXPECT_TRUE(clip.Contains(c.x + dx, c.y + dy)) << "tile cut by the clip";
      }
  }
  // The incoming row at rest is wholly outside the clip, and the clip ends inside the frame.
  EXPECT_LT(clip.cy - clip.h / 2, board::MergeConstantManager::LEFTBOTTOMY - 80);
  EXPECT_LE(clip.cy + clip.h / 2, at.y + size.y / 2);
  EXPECT_GE(clip.cy - clip.h / 2, at.y - size.y / 2);
  EXPECT_LT(board::kNewLevelRowY + 80, clip.cy - clip.h / 2);
}

TEST_F(GameSceneLayoutTest, AtTheStartOnlyTheBoardAndTheClassicBarShow) {
  Open();
  for (const auto& r : MergeGameLogic::kSceneRefs)
    if (r.role == frame::SceneRefRole::Popup) {
      engine::GameObject* g = (logic->*r.member).get();
      ASSERT_NE(g, nullptr) << r.name;
      EXPECT_FALSE(g->activeInHierarchy()) << r.name;
    }
  for (const char* p : {"pnl_PopupMask", "sprite_Merge20Anim", "dailyChallengeTitlePanel"})
    EXPECT_FALSE(Active(p)) << p;
  for (const char* p : {"normalGameTitlePanel", "img_TimeProgress", "btn_ShowGamePausedPanel"})
    EXPECT_TRUE(Active(p)) << p;
  // Full at the round start, less one frame of the first interval.
  EXPECT_NEAR(FillOf("img_TimeProgress"), 1.0f, 0.01f);
}

TEST_F(GameSceneLayoutTest, EveryPopupIsDrawnAboveTheMaskAndTheMaskCoversTheScreen) {
  Open();
  engine::GameObject* mask = Obj("pnl_PopupMask");
  ASSERT_NE(mask, nullptr);
  EXPECT_TRUE(mask->hitTarget);
  EXPECT_GE(mask->size.x, 1200);
  EXPECT_GE(mask->size.y, 2640);
  for (const auto& r : MergeGameLogic::kSceneRefs) {
    if (r.role != frame::SceneRefRole::Popup) continue;
    engine::GameObject* g = (logic->*r.member).get();
    ASSERT_NE(g, nullptr) << r.name;
    EXPECT_EQ(g->parent(), mask->parent()) << r.name;
    EXPECT_GT(g->SiblingIndex(), mask->SiblingIndex()) << r.name;
  }
  // While a popup shows, nothing of the board or the bar takes a touch.
  logic->ShowGamePausedPanel();
  Frames(1);
  engine::Rect pause = Obj("btn_ShowGamePausedPanel")->WorldRect();
  EXPECT_EQ(eng->HitTest(pause.cx, pause.cy), mask);
  EXPECT_EQ(eng->HitTest(0, -740), mask);
}

// The bottom of the screen that does not move is drawn first and marked still, so the renderer
// composes it once: the backdrop, the background, the board frame and the 48 cells, and no
// command after them (a block, a particle, the bar) is part of it.
TEST_F(GameSceneLayoutTest, TheStillBottomIsTheBackgroundTheFrameAndTheCellsDrawnFirst) {
  Open();
  engine::DrawList list;
  eng->BuildDrawList(list);
  size_t lead = 0;
  while (lead < list.cmds.size() && list.cmds[lead].still) ++lead;
  std::vector<std::string> sprites;
  for (size_t i = 0; i < lead; ++i)
    sprites.push_back(list.cmds[i].sprite ? *list.cmds[i].sprite : std::string("rect"));
  ASSERT_EQ(lead, 3u + 48u) << ::testing::PrintToString(sprites);
  EXPECT_EQ(sprites[0], "rect");
  EXPECT_EQ(sprites[1], "UI/background");
  EXPECT_EQ(sprites[2], "Game/board_frame");
  EXPECT_EQ(std::count(sprites.begin(), sprites.end(), "Game/cell_bg"), 48);
  for (size_t i = lead; i < list.cmds.size(); ++i) EXPECT_FALSE(list.cmds[i].still) << i;
  EXPECT_GT(list.cmds.size(), lead);  // the blocks, the bar and the buttons come after
}

// Every button and toggle is bound to a method that exists, and named for the driver: the
// name the game gives it, or btn_ and the method.
TEST_F(GameSceneLayoutTest, EveryButtonIsBoundToARegisteredMethodAndNamedForIt) {
  Open();
  // Panels of the challenge and tutorial screens whose components are registered elsewhere.
  const std::set<std::string> pendingTypes = {"DailyChallengeWinPanel", "DailyChallengeFailPanel"};
  const std::set<std::string> givenNames = {"btn_Effect",  "btn_Vibrate",  "ButtonRate",
                                            "tog_Number5", "tog_Number10", "tog_Number15"};
  int buttons = 0;
  Scene()->Walk([&](engine::GameObject& g) {
    engine::Binding b;
    if (auto* button = g.GetComponent<engine::Button>())
      b = button->onClick;
    else if (auto* toggle = g.GetComponent<engine::Toggle>())
      b = toggle->onValueChanged;
    else
      return;
    ++buttons;
    SCOPED_TRACE(g.Path());
    ASSERT_FALSE(b.Empty());
    if (engine::ComponentRegistry::Has(b.typeName)) {
      EXPECT_NE(engine::ComponentRegistry::FindMethod(b.typeName, b.method), nullptr)
          << b.typeName << "." << b.method;
    } else {
      EXPECT_EQ(pendingTypes.count(b.typeName), 1u) << "unknown component type " << b.typeName;
    }
    if (!givenNames.count(g.name)) {
      EXPECT_EQ(g.name, "btn_" + b.method);
    }
    EXPECT_GT(g.size.x, 0);
  });
  EXPECT_GT(buttons, 30);
}

TEST_F(GameSceneLayoutTest, TheCelebrationsAndTheWaitingPanelContinueThePausedBoard) {
  struct Case {
    const char* panel;
    const char* button;
  };
  for (const Case& c : {Case{"pnl_GameReach15", "pnl_GameReach15/btn_ReachPanelContinue"},
                        Case{"pnl_GameReach20", "pnl_GameReach20/btn_ReachPanelContinue"},
                        Case{"pnl_GameWaiting", "pnl_GameWaiting/btn_GameWaitingContinue"}}) {
    SCOPED_TRACE(c.panel);
    if (!logic) Open();
    pd().isFirstMerge15 = pd().isFirstMerge20 = true;
    if (std::string(c.panel) == "pnl_GameReach15") logic->ShowReach15Panel();
    if (std::string(c.panel) == "pnl_GameReach20") logic->ShowReach20Panel();
    if (std::string(c.panel) == "pnl_GameWaiting") logic->ShowGameWaitingPanel();
    Frames(1);
    ASSERT_TRUE(Active(c.panel));
    ASSERT_TRUE(logic->isGamePaused);
    Tap(c.button);
    EXPECT_FALSE(Active(c.panel));
    EXPECT_FALSE(Active("pnl_PopupMask"));
    EXPECT_FALSE(logic->isGamePaused);
  }
}

TEST_F(GameSceneLayoutTest, TheAfterVideoPanelClosesItself) {
  Open();
  logic->ShowAfterRvAdPanel();
  Frames(1);
  Tap("pnl_AfterRvAd/btn_ClickGetCoins");
  EXPECT_FALSE(Active("pnl_AfterRvAd"));
}

// Escape and Back: each popup of the game screen, and each panel the screens show over it, says
// what the key does there; a close or back button it names lies inside it and is a button.
TEST_F(GameSceneLayoutTest, EveryPanelSaysWhatEscapeAndBackDoOnIt) {
  Open();
  auto check = [](engine::GameObject* panel) {
    auto* key = panel->GetComponent<frame::BackKey>();
    ASSERT_NE(key, nullptr) << panel->name << " does not say what Escape and Back do on it";
    if (key->kind != frame::BackKey::Kind::Press) return;
    engine::GameObject* b = key->button.get();
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b->GetComponent<engine::Button>(), nullptr) << b->Path();
    engine::GameObject* up = b;
    while (up && up != panel) up = up->parent();
    EXPECT_EQ(up, panel) << b->Path() << " is not a button of " << panel->name;
  };
  for (const auto& r : MergeGameLogic::kSceneRefs) {
    if (r.role != frame::SceneRefRole::Popup) continue;
    SCOPED_TRACE(r.name);
    check((logic->*r.member).get());
  }
  // The mask under every popup keeps the key from the board, which pauses the round.
  EXPECT_EQ(Comp<frame::BackKey>("pnl_PopupMask")->kind, frame::BackKey::Kind::Nothing);
  auto* board = logic->gameObject()->GetComponent<frame::BackKey>();
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->button.get(), Obj("btn_ShowGamePausedPanel"));
  EXPECT_TRUE(static_cast<bool>(board->onlyWhile)) << "the pause button answers only while the round runs";
  // The screens' panels, as their pools make them.
  for (const char* prefab : {"Prefab/UIPanel/StartPanel", "Prefab/UIPanel/DailyChallenge",
                             "Prefab/UIPanel/DailyChallengeGuidePanel", "Prefab/UI/GameDebugPanel"}) {
    SCOPED_TRACE(prefab);
    auto p = eng->resources.LoadPrefab(prefab);
    ASSERT_NE(p, nullptr);
    engine::GameObject* panel = eng->Instantiate(*p);
    ASSERT_NE(panel, nullptr);
    check(panel);
    if (engine::GameObject* select = panel->FindDeep("SelectPanel")) check(select);
  }
}

}  // namespace
}  // namespace roundstest
