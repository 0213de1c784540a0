#include "rounds/GameGuidePanel.h"

#include "rounds/PanelSupport.h"

namespace rounds {

void GameGuidePanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  ctx.RefObject(fields, "txt_GuideText", txt_GuideText);
  ctx.RefObject(fields, "img_LastGuideTip", img_LastGuideTip);
}

void GameGuidePanel::Awake() {
  panel::Resolve(gameObject(), "txt_GuideText", txt_GuideText);
  panel::Resolve(gameObject(), "img_LastGuideTip", img_LastGuideTip);
}

engine::GameObject* GameGuidePanel::GuideLine() const {
  engine::GameObject* text = txt_GuideText.get();
  if (!text) return nullptr;
  engine::GameObject* up = text->parent();
  return up && up != gameObject() ? up : text;
}

void GameGuidePanel::ShowFirstGuideTip() {
  if (engine::GameObject* line = GuideLine()) line->SetActive(true);
  panel::Show(txt_GuideText, true);
  panel::Show(img_LastGuideTip, false);
}

void GameGuidePanel::ShowLastGuideTip() {
  if (engine::GameObject* line = GuideLine()) line->SetActive(false);
  panel::Show(img_LastGuideTip, true);
}

void GameGuidePanel::SetGuideText(const std::string& text) {
  panel::SetText(txt_GuideText, text);
}

}  // namespace rounds
