// A popup's entrance and exit: only its picture moves, and it is drawn a moment after it closes.
#include <gtest/gtest.h>

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "frame/PopupMotion.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;

class PopupMotionTest : public ::testing::Test {
 protected:
  engine::Engine eng;
  engine::GameObject* NewPopup(const char* name) {
    engine::GameObject* g = eng.CreateObject(name);
    g->size = engine::Vec2(900, 1100);
    g->AddComponent<engine::Image>();
    g->SetActive(false);
    g->AddComponent<frame::PopupMotion>();
    return g;
  }
  void SetUp() override { frame::PopupMotion::queueEnd = 0; }
  void Run(float seconds) {
    for (float t = 0; t < seconds - 1e-4f; t += kDt) eng.Tick(kDt);
  }
  size_t Drawn() const {
    engine::DrawList l;
    eng.BuildDrawList(l);
    return l.cmds.size();
  }
};

TEST_F(PopupMotionTest, ItGrowsAndFadesInThenShrinksAndFadesOutAfterClosing) {
  engine::GameObject* p = NewPopup("pnl_Score");
  p->SetActive(true);
  EXPECT_TRUE(p->activeInHierarchy()) << "active at once";
  EXPECT_LT(p->drawScale, 0.9f);
  EXPECT_EQ(p->drawAlpha, 0.0f);
  Run(0.1f);
  EXPECT_GT(p->drawAlpha, 0.5f) << "an ease-out: most of the way at half time";
  EXPECT_LT(p->drawAlpha, 1.0f);
  Run(0.15f);
  EXPECT_EQ(p->drawScale, 1.0f);
  EXPECT_EQ(p->drawAlpha, 1.0f);
  p->SetActive(false);
  EXPECT_EQ(Drawn(), 1u) << "its picture stays for the exit";
  Run(0.06f);
  EXPECT_LT(p->drawAlpha, 1.0f);
  EXPECT_LT(p->drawScale, 1.0f);
  Run(0.1f);
  EXPECT_EQ(Drawn(), 0u);
  EXPECT_FALSE(p->drawWhileInactive);
  EXPECT_EQ(p->drawAlpha, 1.0f);
}

TEST_F(PopupMotionTest, ASecondPopupOfTheSameMomentWaitsForTheFirstUnlessTheFirstCloses) {
  engine::GameObject* a = NewPopup("pnl_NewScore");
  engine::GameObject* b = NewPopup("pnl_RateUs");
  a->SetActive(true);
  b->SetActive(true);
  Run(0.15f);
  EXPECT_GT(a->drawAlpha, 0.5f);
  EXPECT_EQ(b->drawAlpha, 0.0f) << "still waiting";
  Run(0.15f);
  EXPECT_GT(b->drawAlpha, 0.0f);
  Run(0.3f);
  a->SetActive(false);
  b->SetActive(false);
  Run(0.3f);
  // Closed during its entrance, the first leaves no wait behind.
  a->SetActive(true);
  Run(kDt);
  a->SetActive(false);
  b->SetActive(true);
  Run(0.1f);
  EXPECT_GT(b->drawAlpha, 0.5f);
}

}  // namespace
