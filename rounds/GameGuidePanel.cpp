/*
 * Switches the tutorial panel between its line of guide text and its closing tip, so that one
 * replaces the other.
 */
#include "rounds/GameGuidePanel.h"

#include "rounds/PanelSupport.h"

namespace rounds {

const frame::SceneRef<GameGuidePanel> GameGuidePanel::kSceneRefs[] = {
    {"txt_GuideText", &GameGuidePanel::txt_GuideText},
    {"img_LastGuideTip", &GameGuidePanel::img_LastGuideTip},
};

void GameGuidePanel::LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) {
  frame::LoadSceneRefs(kSceneRefs, *this, fields, ctx);
}

void GameGuidePanel::Awake() {
  frame::ResolveSceneRefs(kSceneRefs, *this, gameObject());
}

engine::GameObject* GameGuidePanel::GuideLine() const {
  engine::GameObject* text = txt_GuideText.get();
  if (!text) return nullptr;
  engine::GameObject* up = text->parent();
  // When the text hangs directly from the panel, the text itself is returned: hiding the panel
  // would hide the last tip with it.
  return up && up != gameObject() ? up : text;
}

void GameGuidePanel::ShowFirstGuideTip() {
  if (engine::GameObject* line = GuideLine()) line->SetActive(true);
  // Needed besides the bubble, since activating a parent does not switch on a child that is itself
  // off.
  frame::ui::Show(txt_GuideText, true);
  frame::ui::Show(img_LastGuideTip, false);
}

void GameGuidePanel::ShowLastGuideTip() {
  if (engine::GameObject* line = GuideLine()) line->SetActive(false);
  frame::ui::Show(img_LastGuideTip, true);
}

void GameGuidePanel::SetGuideText(const std::string& text) {
  frame::ui::SetText(txt_GuideText, text);
}

}  // namespace rounds
