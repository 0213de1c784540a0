#pragma once
#include <nlohmann/json_fwd.hpp>

#include "engine/Component.h"
#include "engine/Drawables.h"
#include "engine/Ref.h"
#include "engine/Tween.h"

namespace challenges {

// Turns a horizontal scroll area into a row of equal pages that always comes to rest on a
// page. The object it sits on is the visible area (and the hit area for swipes); its content
// is a wider child moved left and right. The scroll position is a fraction: 0 shows the left
// end of the content, 1 the right end.
//
// Layout fields: cellLength, spacing, leftOffset, totalItemNum, needSendMessage, pageText
// ("@Name" of a Text) and content ("@Name"; else the child "Content", else the first child).
class SlideCanCoverScrollView : public engine::Component {
  QB_COMPONENT(SlideCanCoverScrollView)
 public:
  // Derived when created: the usable scroll length.
  float contentLength = 0;
  // Pointer positions (world units) at the start and the end of a swipe.
  float beginMousePostionX = 0;
  float endMousePositionX = 0;
  engine::Ref<engine::GameObject> scrollRect;
  engine::Ref<engine::GameObject> contentTrans;
  // The fraction the view rests on.
  float lastProportion = 0;
  engine::Vec2 contentTransSize;
  int cellLength = 0;
  int spacing = 0;
  int leftOffset = 0;
  float upperLimit = 0;
  float lowerLimit = 0;
  float firstItemLength = 0;
  float oneItemLength = 0;
  // The fraction one page takes.
  float oneItemProportion = 0;
  int totalItemNum = 0;
  // Counted from 1.
  int currentIndex = 1;
  engine::Ref<engine::Text> pageText;
  bool needSendMessage = false;

  void Awake() override;
  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;

  // Back to the first page.
  void Init();
  // Widens the content for itemNum pages; the derived lengths stay as they were.
  void SetContentLength(int itemNum);
  // The content's size as laid out.
  void InitScrollLength();
  void toNextPage();
  void toLastPage();

  void OnBeginDrag(float pointerX);
  void OnEndDrag(float pointerX);
  // Calls the handler "ToNextLevel" / "ToLastLevel" (a registered method) of every component
  // on this object and on its ancestors.
  void UpdatePanel(bool toNext);

  float HorizontalNormalizedPosition() const { return mPosition; }
  void SetHorizontalNormalizedPosition(float position);

  // A press starts a swipe, dragging moves the content with the finger, the release settles.
  void OnPointerDown(engine::Vec2 world) override;
  void OnPointerDrag(engine::Vec2 world) override;
  void OnPointerUp(engine::Vec2 world) override;

  // The component type and its two page actions, for layouts and buttons.
  static void RegisterType();

 private:
  void WritePageText();
  engine::TweenHandle ScrollTo(float target, float duration, engine::Ease ease);
  // Width the content can travel: content width minus the visible width.
  float TravelLength() const;

  float mPosition = 0;
  float mDragStartPosition = 0;
  bool mDragging = false;
};

}  // namespace challenges
