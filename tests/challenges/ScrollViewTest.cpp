// The paged scroll view: the page counter, the arrow actions, swipes of every length in both
// directions, the limits at both ends, the announcements and a layout-built view.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "challenges/SlideCanCoverScrollView.h"
#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "engine/Layout.h"

namespace {

using challenges::SlideCanCoverScrollView;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kCell = 600, kSpacing = 40, kLeft = 80;
constexpr float kFirst = kLeft + kCell / 2;  // 380: the swipe threshold
constexpr float kOne = kCell + kSpacing;     // 640: one page
constexpr float kView = 2 * kLeft + kCell;   // the visible width shows one page

// Counts the page-change announcements that reach the owning screen.
class PageListener : public engine::Component {
  QB_COMPONENT(PageListener)
 public:
  int next = 0, last = 0;
};

void RegisterOnce() {
  static bool done = [] {
    SlideCanCoverScrollView::RegisterType();
    engine::ComponentRegistry::Register<PageListener>();
    engine::ComponentRegistry::RegisterMethod("PageListener", "ToNextLevel", [](engine::Component* c, bool) {
      ++static_cast<PageListener*>(c)->next;
    });
    engine::ComponentRegistry::RegisterMethod("PageListener", "ToLastLevel", [](engine::Component* c, bool) {
      ++static_cast<PageListener*>(c)->last;
    });
    return true;
  }();
  (void)done;
}

class ScrollViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<engine::Engine> eng;
  engine::GameObject* screen = nullptr;
  engine::GameObject* area = nullptr;
  engine::GameObject* content = nullptr;
  engine::Text* counter = nullptr;
  PageListener* listener = nullptr;
  SlideCanCoverScrollView* view = nullptr;

  void SetUp() override {
    RegisterOnce();
    eng = std::make_unique<engine::Engine>();
  }

  // A view over `contentPages` pages of content that counts `pages` pages.
  void Make(int pages, bool announce = true, int contentPages = -1) {
    if (contentPages < 0) contentPages = pages;
    screen = eng->CreateObject("Screen");
    listener = screen->AddComponent<PageListener>();
    counter = eng->CreateObject("PageText", screen)->AddComponent<engine::Text>();
    area = eng->CreateObject("Scroll", screen);
    area->size = {kView, 500};
    area->hitTarget = true;
    content = eng->CreateObject("Content", area);
    content->size = {2.0f * kLeft + contentPages * kCell + (contentPages - 1) * kSpacing, 500};
    auto v = std::make_unique<SlideCanCoverScrollView>();
    v->cellLength = kCell;
    v->spacing = kSpacing;
    v->leftOffset = kLeft;
    v->totalItemNum = pages;
    v->needSendMessage = announce;
    v->pageText = counter->SelfRef<engine::Text>();
    view = static_cast<SlideCanCoverScrollView*>(area->AttachComponent(std::move(v)));
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i) eng->Tick(kDt);
  }
  // A swipe through the engine's touch routing: down, a few moves, up; the finger travels
  // `dx` world units (negative = to the left, toward later pages).
  void Swipe(float dx, int steps = 5) {
    eng->PushPointer({engine::PointerEvent::Type::Down, 0, 0});
    eng->Tick(kDt);
    for (int i = 1; i <= steps; ++i) {
      eng->PushPointer({engine::PointerEvent::Type::Move, dx * i / steps, 0});
      eng->Tick(kDt);
    }
    eng->PushPointer({engine::PointerEvent::Type::Up, dx, 0});
    eng->Tick(kDt);
  }
  // A new world; the old engine must go first, while it is still the current one.
  void Fresh() {
    eng.reset();
    eng = std::make_unique<engine::Engine>();
  }
  float Pos() const { return view->HorizontalNormalizedPosition(); }
  std::string Text() const { return counter->text; }
};

TEST_F(ScrollViewTest, DerivedLengthsComeFromTheLayout) {
  Make(5);
  EXPECT_FLOAT_EQ(view->contentLength, 4 * kOne);
  EXPECT_FLOAT_EQ(view->firstItemLength, kFirst);
  EXPECT_FLOAT_EQ(view->oneItemLength, kOne);
  EXPECT_FLOAT_EQ(view->oneItemProportion, 0.25f);
  EXPECT_FLOAT_EQ(view->lowerLimit, kFirst / (4 * kOne));
  EXPECT_FLOAT_EQ(view->upperLimit, 1 - kFirst / (4 * kOne));
  EXPECT_EQ(view->currentIndex, 1);
  EXPECT_EQ(Text(), "1/5");
  EXPECT_FLOAT_EQ(Pos(), 0);
  // Fraction 0 shows the content's left end in the visible area.
  EXPECT_FLOAT_EQ(content->WorldRect().cx - content->size.x / 2, area->WorldRect().cx - kView / 2);
}

TEST_F(ScrollViewTest, OddCellWidthIsHalvedBeforeTheSum) {
  screen = eng->CreateObject("Screen");
  area = eng->CreateObject("Scroll", screen);
  area->size = {500, 100};
  content = eng->CreateObject("Content", area);
  content->size = {2000, 100};
  auto v = std::make_unique<SlideCanCoverScrollView>();
  v->cellLength = 301;
  v->leftOffset = 10;
  view = static_cast<SlideCanCoverScrollView*>(area->AttachComponent(std::move(v)));
  EXPECT_FLOAT_EQ(view->firstItemLength, 160);
}

TEST_F(ScrollViewTest, ArrowsPageThroughAndStopAtTheEnds) {
  Make(5);
  for (int page = 2; page <= 5; ++page) {
    view->toNextPage();
    EXPECT_EQ(Text(), std::to_string(page) + "/5");
    Run(0.25f);
    float target = 0.25f * (page - 1);
    // Out-quint: most of the way there after half the time.
    EXPECT_GT(Pos(), target - 0.25f * 0.1f);
    EXPECT_LT(Pos(), target);
    Run(0.3f);
    EXPECT_FLOAT_EQ(Pos(), target);
  }
  EXPECT_EQ(listener->next, 4);
  view->toNextPage();
  Run(0.6f);
  EXPECT_EQ(Text(), "5/5");
  EXPECT_EQ(view->currentIndex, 5);
  EXPECT_FLOAT_EQ(view->lastProportion, 1);
  EXPECT_FLOAT_EQ(Pos(), 1);
  EXPECT_EQ(listener->next, 4);

  for (int page = 4; page >= 1; --page) {
    view->toLastPage();
    Run(0.6f);
    EXPECT_EQ(Text(), std::to_string(page) + "/5");
    EXPECT_NEAR(Pos(), 0.25f * (page - 1), 1e-6);
  }
  EXPECT_EQ(listener->last, 4);
  view->toLastPage();
  Run(0.6f);
  EXPECT_EQ(Text(), "1/5");
  EXPECT_NEAR(Pos(), 0, 1e-6);
  EXPECT_EQ(listener->last, 4);
}

TEST_F(ScrollViewTest, WithoutAnnouncementsNothingIsSent) {
  Make(5, /*announce=*/false);
  view->toNextPage();
  Swipe(-(kFirst + 0.5f * kOne) / 2);
  view->toLastPage();
  EXPECT_EQ(listener->next, 0);
  EXPECT_EQ(listener->last, 0);
  EXPECT_EQ(view->currentIndex, 2);
}

// Swipes by the doubled travel of the finger: from page 1 of 5, and where each one ends.
TEST_F(ScrollViewTest, SwipesForward) {
  struct Case {
    float doubled;  // 2 x the finger's travel to the left
    int page;
    float rest;  // the fraction the view settles on
    int announced;
  };
  const Case cases[] = {
      {kFirst, 1, 0, 0},          // at the threshold: stays
      {kFirst - 50, 1, 0, 0},     // below it
      {kFirst + 1, 2, 0.25f, 1},  // just past it: one page
      {kFirst + 0.99f * kOne, 2, 0.25f, 1},
      {kFirst + 1.0f * kOne, 3, 0.5f, 1},
      {kFirst + 2.5f * kOne, 4, 0.75f, 1},  // three pages at once, announced once
      {kFirst + 3.5f * kOne, 5, 1, 1},
      {kFirst + 9.0f * kOne, 5, 1, 1},  // capped at the last page
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doubled);
    Fresh();
    Make(5);
    Swipe(-c.doubled / 2);
    EXPECT_EQ(view->currentIndex, c.page);
    EXPECT_EQ(Text(), std::to_string(c.page) + "/5");
    EXPECT_EQ(listener->next, c.announced);
    EXPECT_NEAR(view->lastProportion, c.rest, 1e-6);
    Run(0.1f);
    EXPECT_NEAR(Pos(), c.rest, 1e-6);
  }
}

TEST_F(ScrollViewTest, SwipesBackFromTheLastPage) {
  struct Case {
    float doubled;  // 2 x the finger's travel to the right
    int page;
    float rest;
    int announced;
  };
  const Case cases[] = {
      {kFirst, 5, 1, 0},
      {kFirst + 1, 4, 0.75f, 1},
      {kFirst + 1.5f * kOne, 3, 0.5f, 1},
      {kFirst + 3.0f * kOne, 1, 0, 1},  // past the lower limit: snaps to 0
      {kFirst + 8.0f * kOne, 1, 0, 1},  // raised to page 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.doubled);
    Fresh();
    Make(5);
    for (int i = 0; i < 4; ++i) view->toNextPage();
    Run(0.6f);
    ASSERT_FLOAT_EQ(Pos(), 1);
    Swipe(c.doubled / 2);
    EXPECT_EQ(view->currentIndex, c.page);
    EXPECT_EQ(listener->last, c.announced);
    EXPECT_NEAR(view->lastProportion, c.rest, 1e-6);
    Run(0.1f);
    EXPECT_NEAR(Pos(), c.rest, 1e-6);
  }
}

TEST_F(ScrollViewTest, ContentFollowsTheFingerAndAShortSwipeSettlesBack) {
  Make(5);
  view->toNextPage();
  Run(0.6f);
  eng->PushPointer({engine::PointerEvent::Type::Down, 0, 0});
  eng->Tick(kDt);
  eng->PushPointer({engine::PointerEvent::Type::Move, -150, 0});
  eng->Tick(kDt);
  EXPECT_NEAR(Pos(), 0.25f + 150 / (4 * kOne), 1e-5);
  eng->PushPointer({engine::PointerEvent::Type::Up, -150, 0});
  eng->Tick(kDt);
  EXPECT_EQ(view->currentIndex, 2);
  Run(0.1f);
  EXPECT_NEAR(Pos(), 0.25f, 1e-6);
  EXPECT_EQ(Text(), "2/5");
  EXPECT_EQ(listener->next, 1);  // the arrow's only
}

// On the last page a swipe toward later pages changes nothing and leaves the content where the
// finger left it; likewise toward earlier pages on page 1.
TEST_F(ScrollViewTest, SwipesPastTheEndsDoNotSettle) {
  Make(3, true, /*contentPages=*/5);  // more content than pages, so the drag can move on
  view->toNextPage();
  view->toNextPage();
  Run(0.6f);
  ASSERT_EQ(view->currentIndex, 3);
  ASSERT_NEAR(Pos(), 0.5f, 1e-6);
  Swipe(-400);
  float left = Pos();
  EXPECT_NEAR(left, 0.5f + 400 / (4 * kOne), 1e-5);
  Run(0.5f);
  EXPECT_FLOAT_EQ(Pos(), left);
  EXPECT_EQ(view->currentIndex, 3);
  EXPECT_NEAR(view->lastProportion, 0.5f, 1e-6);
  EXPECT_EQ(listener->next, 2);

  view->Init();
  EXPECT_EQ(Text(), "1/3");
  EXPECT_FLOAT_EQ(Pos(), 0);
  // A press that drags the content a little past page 1, then a long pull back.
  eng->PushPointer({engine::PointerEvent::Type::Down, 0, 0});
  eng->Tick(kDt);
  eng->PushPointer({engine::PointerEvent::Type::Move, -600, 0});
  eng->Tick(kDt);
  eng->PushPointer({engine::PointerEvent::Type::Move, 300, 0});
  eng->Tick(kDt);
  eng->PushPointer({engine::PointerEvent::Type::Up, 300, 0});
  eng->Tick(kDt);
  Run(0.5f);
  EXPECT_EQ(view->currentIndex, 1);
  EXPECT_FLOAT_EQ(Pos(), 0);
  EXPECT_EQ(listener->last, 0);
}

TEST_F(ScrollViewTest, ContentLengthForMorePages) {
  Make(1, true, 1);
  float width = content->size.x;
  float derived = view->contentLength;
  view->SetContentLength(4);
  EXPECT_FLOAT_EQ(content->size.x, width + 3 * kOne);
  EXPECT_FLOAT_EQ(content->size.y, 500);
  EXPECT_EQ(view->totalItemNum, 4);
  EXPECT_FLOAT_EQ(view->contentLength, derived);  // not derived again
  view->Init();
  EXPECT_EQ(Text(), "1/4");
  view->InitScrollLength();
  EXPECT_FLOAT_EQ(content->size.x, width);
}

TEST_F(ScrollViewTest, InitReturnsToTheFirstPage) {
  Make(5);
  Swipe(-(kFirst + 2 * kOne) / 2);
  Run(0.2f);
  ASSERT_EQ(view->currentIndex, 4);
  view->Init();
  EXPECT_EQ(view->currentIndex, 1);
  EXPECT_FLOAT_EQ(view->lastProportion, 0);
  EXPECT_FLOAT_EQ(Pos(), 0);
  EXPECT_EQ(Text(), "1/5");
  view->toNextPage();
  Run(0.6f);
  EXPECT_FLOAT_EQ(Pos(), 0.25f);
}

// Built from a layout, with an arrow button bound to the next-page action by name.
TEST_F(ScrollViewTest, LayoutBuiltViewWithArrowButtons) {
  const auto layout = nlohmann::json::parse(R"({
    "name": "Screen", "components": [{"type": "PageListener"}],
    "children": [
      {"name": "Scroll", "size": [760, 500], "hit": true,
       "components": [{"type": "SlideCanCoverScrollView", "cellLength": 600, "spacing": 40, "leftOffset": 80,
                       "totalItemNum": 3, "needSendMessage": true, "pageText": "@Counter", "content": "@Pages"}],
       "children": [{"name": "Decor", "size": [10, 10]}, {"name": "Pages", "size": [2040, 500]}]},
      {"name": "Counter", "components": [{"type": "Text"}]},
      {"name": "btn_Next", "pos": [0, -600], "size": [100, 100], "hit": true,
       "components": [{"type": "Button", "onClick": {"target": "Scroll", "method": "SlideCanCoverScrollView.toNextPage"}}]},
      {"name": "btn_Last", "pos": [200, -600], "size": [100, 100], "hit": true,
       "components": [{"type": "Button", "onClick": {"target": "Scroll", "method": "SlideCanCoverScrollView.toLastPage"}}]}
    ]})");
  std::string error;
  auto tree = engine::LayoutLoader::Build(layout, "test layout", &error);
  ASSERT_TRUE(tree) << error;
  screen = eng->Adopt(std::move(tree));
  view = screen->FindDeep("Scroll")->GetComponent<SlideCanCoverScrollView>();
  ASSERT_NE(view, nullptr);
  counter = screen->FindDeep("Counter")->GetComponent<engine::Text>();
  listener = screen->GetComponent<PageListener>();
  EXPECT_EQ(counter->text, "1/3");
  EXPECT_EQ(view->contentTrans.get(), screen->FindDeep("Pages"));
  auto tap = [&](float x, float y) {
    eng->PushPointer({engine::PointerEvent::Type::Down, x, y});
    eng->Tick(kDt);
    eng->PushPointer({engine::PointerEvent::Type::Up, x, y});
    eng->Tick(kDt);
  };
  tap(0, -600);
  tap(0, -600);
  tap(0, -600);
  Run(0.6f);
  EXPECT_EQ(counter->text, "3/3");
  EXPECT_FLOAT_EQ(view->HorizontalNormalizedPosition(), 1);
  EXPECT_EQ(listener->next, 2);
  tap(200, -600);
  Run(0.6f);
  EXPECT_EQ(counter->text, "2/3");
  EXPECT_FLOAT_EQ(view->HorizontalNormalizedPosition(), 0.5f);
  EXPECT_EQ(listener->last, 1);
}

}  // namespace
