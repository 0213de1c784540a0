#include "frame/ScreenNotice.h"

#include "engine/Drawables.h"
#include "engine/Engine.h"
#include "frame/PopupMotion.h"

namespace frame {

namespace {

// Above the bottom buttons of every panel, inside the narrowest view.
constexpr float kY = -760;

ScreenNotice* Build(engine::Engine& eng) {
  engine::GameObject* root = eng.CreateObject(ScreenNotice::kObjectName);
  root->localPosition = engine::Vec3(0, kY, 0);
  root->size = engine::Vec2{900, 120};
  auto* back = root->AddComponent<engine::Image>();
  back->color = engine::Color{1, 1, 1, 0.96f};
  back->cornerRadius = 60;
  engine::GameObject* line = eng.CreateObject("txt_Notice", root);
  line->size = engine::Vec2{860, 100};
  auto* text = line->AddComponent<engine::Text>();
  text->fontSize = 36;
  text->bold = true;
  text->color = engine::Color{0.122f, 0.165f, 0.353f, 1};  // the panels' ink
  root->AddComponent<PopupMotion>()->scales = false;
  return root->AddComponent<ScreenNotice>();
}

}  // namespace

void ScreenNotice::Show(const std::string& text, float seconds) {
  if (!engine::Engine::HasCurrent()) return;
  engine::Engine& eng = engine::Engine::Current();
  ScreenNotice* notice = nullptr;
  for (auto& r : eng.Roots())
    if (r->name == kObjectName && !r->IsPendingDestroy())
      if ((notice = r->GetComponent<ScreenNotice>())) break;
  if (!notice) notice = Build(eng);
  notice->ShowHere(text, seconds);
}

void ScreenNotice::ShowHere(const std::string& text, float seconds) {
  engine::GameObject* root = gameObject();
  if (engine::GameObject* line = root->Find("txt_Notice"))
    if (auto* t = line->GetComponent<engine::Text>()) t->text = text;
  root->SetActive(true);
  auto& sched = engine::Engine::Current().scheduler;
  if (mHide) sched.Cancel(mHide);
  mHide = sched.After(
      seconds,
      [this] {
        mHide = 0;
        gameObject()->SetActive(false);
      },
      root);
}

void ScreenNotice::OnDestroy() {
  if (mHide && engine::Engine::HasCurrent()) engine::Engine::Current().scheduler.Cancel(mHide);
  mHide = 0;
}

}  // namespace frame
