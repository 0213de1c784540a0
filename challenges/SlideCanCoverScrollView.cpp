/*
 * Scrolls a row of equally wide pages sideways, one step per button press or one or more per
 * swipe. Awake measures the content and turns page widths into fractions of the scroll range. From
 * then on mPosition is the fraction shown at the moment, while lastProportion is the fraction of
 * the page being moved to and currentIndex its number, counted from 1. Buttons and swipes update
 * the last two and let ScrollTo bring mPosition after them; a drag in progress moves mPosition
 * alone.
 */
#include "challenges/SlideCanCoverScrollView.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Layout.h"
#include "engine/Log.h"

namespace challenges {

namespace {

constexpr float kPageTime = 0.5f;
constexpr float kSettleTime = 0.1f;

// An absent key leaves the field at its default. A number written with a decimal point, such as
// 5.0, is refused like any other wrong type.
void ReadInt(const nlohmann::json& f, const char* key, int& out) {
  auto it = f.find(key);
  if (it == f.end()) return;
  if (!it->is_number_integer())
    throw std::runtime_error(std::string("\"") + key + "\" must be a whole number");
  out = it->get<int>();
}

}  // namespace

void SlideCanCoverScrollView::LoadFields(const nlohmann::json& f, engine::LayoutContext& ctx) {
  ReadInt(f, "cellLength", cellLength);
  ReadInt(f, "spacing", spacing);
  ReadInt(f, "leftOffset", leftOffset);
  ReadInt(f, "totalItemNum", totalItemNum);
  if (auto it = f.find("needSendMessage"); it != f.end()) {
    if (!it->is_boolean()) throw std::runtime_error("\"needSendMessage\" must be true or false");
    needSendMessage = it->get<bool>();
  }
  ctx.RefComponent(f, "pageText", pageText);
  ctx.RefObject(f, "content", contentTrans);
}

void SlideCanCoverScrollView::Awake() {
  engine::GameObject* self = gameObject();
  scrollRect = self->SelfRef();
  if (!contentTrans) {
    // Without a content reference from the layout, a child named "Content" is used, or else the
    // first child.
    engine::GameObject* content = self->Find("Content");
    if (!content && self->ChildCount() > 0) content = self->GetChild(0);
    if (content) contentTrans = content->SelfRef();
  }
  if (engine::GameObject* content = contentTrans.get()) {
    // Remembered so that InitScrollLength can undo later widening.
    contentTransSize = content->size;
  } else {
    engine::Log::Warning("SlideCanCoverScrollView on " + self->Path() + ": no content to scroll");
  }
  // The content's width is its right edge seen from its left edge.
  contentLength = contentTransSize.x - 2.0f * static_cast<float>(leftOffset) - static_cast<float>(cellLength);
  // Example: cells of 800, spacing 100, left offset 50 and a content width of 2700 for three
  // pages. contentLength is 1800, firstItemLength 450 and oneItemLength 900, so one page is a
  // fraction of 0.5 and the limits are 0.25 and 0.75.
  firstItemLength = static_cast<float>(leftOffset + cellLength / 2);
  oneItemLength = static_cast<float>(cellLength + spacing);
  // A content no wider than one page has nowhere to go; keep the fractions finite.
  oneItemProportion = contentLength > 0 ? oneItemLength / contentLength : 0.0f;
  lowerLimit = contentLength > 0 ? firstItemLength / contentLength : 0.0f;
  upperLimit = 1.0f - lowerLimit;
  currentIndex = 1;
  SetHorizontalNormalizedPosition(0);
  WritePageText();
}

void SlideCanCoverScrollView::Init() {
  currentIndex = 1;
  lastProportion = 0;
  // scrollRect is set in Awake, so an earlier call resets only the page state and the text.
  if (scrollRect) SetHorizontalNormalizedPosition(0);
  WritePageText();
}

void SlideCanCoverScrollView::SetContentLength(int itemNum) {
  if (engine::GameObject* content = contentTrans.get()) {
    // Adds to the present width: three items of 800 with spacing 100 add 1800. Calls therefore
    // accumulate, and InitScrollLength has to restore the measured width before a new count is
    // applied.
    content->size.x += static_cast<float>((cellLength + spacing) * (itemNum - 1));
    // The same fraction means a different x once the width has changed, so the position is applied
    // again.
    SetHorizontalNormalizedPosition(mPosition);
  }
  totalItemNum = itemNum;
}

void SlideCanCoverScrollView::InitScrollLength() {
  if (engine::GameObject* content = contentTrans.get()) {
    content->size = contentTransSize;
    SetHorizontalNormalizedPosition(mPosition);
  }
}

void SlideCanCoverScrollView::toNextPage() {
  if (currentIndex >= totalItemNum) return;
  ++currentIndex;
  WritePageText();
  if (needSendMessage) UpdatePanel(true);
  // The target is counted from lastProportion and not from mPosition, so a second press during the
  // animation still aims at a whole page.
  ScrollTo(lastProportion + oneItemProportion, kPageTime, engine::Ease::OutQuint);
  lastProportion += oneItemProportion;
}

void SlideCanCoverScrollView::toLastPage() {
  if (currentIndex <= 1) return;
  --currentIndex;
  WritePageText();
  if (needSendMessage) UpdatePanel(false);
  ScrollTo(lastProportion - oneItemProportion, kPageTime, engine::Ease::OutQuint);
  lastProportion -= oneItemProportion;
}

void SlideCanCoverScrollView::OnBeginDrag(float pointerX) {
  beginMousePostionX = pointerX;
  // Drag movement is measured from this fraction, so the content does not jump when it is touched
  // away from a page's resting place.
  mDragStartPosition = mPosition;
  mDragging = true;
}

void SlideCanCoverScrollView::OnEndDrag(float pointerX) {
  mDragging = false;
  endMousePositionX = pointerX;
  // Doubled, so a half-page flick is enough; positive when the finger went left.
  float swipe = 2.0f * (beginMousePostionX - endMousePositionX);
  // A shorter swipe changes no page and falls through to the last ScrollTo, which takes the
  // content back to the page it came from.
  if (std::fabs(swipe) > firstItemLength) {
    if (swipe > 0) {
      if (currentIndex >= totalItemNum) return;
      int count = 1;
      // With firstItemLength 450 and oneItemLength 900, a drag of 300 to the left is a swipe of
      // 600 and moves one page. A drag of 700 is a swipe of 1400, and (1400 - 450) / 900 truncates
      // to 1, so it moves two.
      if (oneItemLength > 0) count += static_cast<int>((swipe - firstItemLength) / oneItemLength);
      currentIndex += count;
      if (needSendMessage) UpdatePanel(true);
      if (currentIndex >= totalItemNum) currentIndex = totalItemNum;
      lastProportion += oneItemProportion * static_cast<float>(count);
      // Anything within half a cell and the left offset of the end goes flush to the right edge,
      // which also absorbs overshoot and rounding: with a limit of 0.75, both 0.99 and 1.5 become
      // 1.
      if (lastProportion >= upperLimit) lastProportion = 1;
    } else {
      if (currentIndex < 2) return;
      int count = -1;
      // The mirror of the case above: swipe is negative and the cast truncates toward zero, so
      // -1400 gives -1 + -1, two pages back.
      if (oneItemLength > 0) count += static_cast<int>((firstItemLength + swipe) / oneItemLength);
      currentIndex += count;
      if (needSendMessage) UpdatePanel(false);
      if (currentIndex < 1) currentIndex = 1;
      lastProportion += oneItemProportion * static_cast<float>(count);
      if (lastProportion <= lowerLimit) lastProportion = 0;
    }
  }
  WritePageText();
  ScrollTo(lastProportion, kSettleTime, engine::Ease::Linear);
}

void SlideCanCoverScrollView::UpdatePanel(bool toNext) {
  const std::string message = toNext ? "ToNextLevel" : "ToLastLevel";
  // Collected first: a handler may change the objects it is called on.
  std::vector<std::pair<engine::Component*, const engine::ComponentRegistry::Method*>> calls;
  // Climbs from this object to the root, so the nearest handlers are called first. A component
  // takes part if its type has registered a method under the message name.
  for (engine::GameObject* g = gameObject(); g; g = g->parent()) {
    if (!g->activeInHierarchy()) continue;
    for (const auto& c : g->components())
      if (const auto* m = engine::ComponentRegistry::FindMethod(c->TypeName(), message))
        calls.emplace_back(c.get(), m);
  }
  for (auto& [c, m] : calls) (*m)(c, false);
}

void SlideCanCoverScrollView::SetHorizontalNormalizedPosition(float position) {
  mPosition = position;
  engine::GameObject* content = contentTrans.get();
  if (!content) return;
  // With a view 900 wide and content 2700 wide the travel is 1800, so fractions 0, 0.5 and 1 put
  // the content's x at 900, 0 and -900.
  float travel = TravelLength();
  // Centre of the content such that fraction 0 lines up left edges and 1 right edges.
  content->localPosition.x = travel / 2 - position * travel;
}

float SlideCanCoverScrollView::TravelLength() const {
  engine::GameObject* content = contentTrans.get();
  if (!content) return 0;
  // Content narrower than the view gives 0 instead of a negative travel, which keeps it centred at
  // x = 0.
  return std::max(0.0f, content->size.x - gameObject()->size.x);
}

void SlideCanCoverScrollView::OnPointerDown(engine::Vec2 world) {
  OnBeginDrag(world.x);
}

void SlideCanCoverScrollView::OnPointerDrag(engine::Vec2 world) {
  if (!mDragging) return;
  float travel = TravelLength();
  if (travel <= 0) return;
  // Moving the pointer 180 to the left over a travel of 1800 adds 0.1. The movement is not doubled
  // here as it is in OnEndDrag, so the content stays under the finger.
  float moved = (beginMousePostionX - world.x) / travel;
  SetHorizontalNormalizedPosition(std::clamp(mDragStartPosition + moved, 0.0f, 1.0f));
}

void SlideCanCoverScrollView::OnPointerUp(engine::Vec2 world) {
  if (mDragging) OnEndDrag(world.x);
}

void SlideCanCoverScrollView::WritePageText() {
  if (engine::Text* t = pageText.get())
    t->SetText(std::to_string(currentIndex) + "/" + std::to_string(totalItemNum));
}

engine::TweenHandle SlideCanCoverScrollView::ScrollTo(float target, float duration, engine::Ease ease) {
  // With no engine running there is nothing to advance an animation, so the content jumps to its
  // target and the returned handle is empty.
  if (!engine::Engine::HasCurrent()) {
    SetHorizontalNormalizedPosition(target);
    return {};
  }
  // The callback holds a reference to the view and checks it on each step instead of capturing
  // this, since the view may be gone before the tween ends.
  auto self = SelfRef<SlideCanCoverScrollView>();
  return engine::Engine::Current()
      .tweens
      .Float(
          mPosition, target, duration,
          [self](float v) {
            if (auto* view = self.get()) view->SetHorizontalNormalizedPosition(v);
          },
          gameObject())
      .SetEase(ease);
}

// Makes the page buttons callable by name. The casts rely on the methods being registered under
// this type's own name; the bool argument is ignored.
void SlideCanCoverScrollView::RegisterType() {
  using engine::ComponentRegistry;
  ComponentRegistry::Register<SlideCanCoverScrollView>();
  ComponentRegistry::RegisterMethod(kTypeName, "toNextPage", [](engine::Component* c, bool) {
    static_cast<SlideCanCoverScrollView*>(c)->toNextPage();
  });
  ComponentRegistry::RegisterMethod(kTypeName, "toLastPage", [](engine::Component* c, bool) {
    static_cast<SlideCanCoverScrollView*>(c)->toLastPage();
  });
}

}  // namespace challenges
