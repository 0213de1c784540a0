#pragma once
#include <functional>

#include "challenges/GameTarget.h"
#include "challenges/ScreenSupport.h"
#include "engine/Component.h"
#include "frame/SceneRefs.h"

namespace challenges {

// One challenge of the selection screen: icon, description, time limit and its start button.
class SelectItem : public engine::Component {
  QB_COMPONENT(SelectItem)
 public:
  screen::GameObjectRef TextDCDesc, ImageDCIcon, TextTimeLimit, ButtonText1, ButtonText2;

  GameTarget* mGameTarget = nullptr;
  std::function<void()> mCallback = NoAction();
  int itemIndex = -1;

  void LoadFields(const nlohmann::json& fields, engine::LayoutContext& ctx) override;
  // The scene references by name: the layout sets them, or Awake finds them below the panel.
  static const frame::SceneRef<SelectItem> kSceneRefs[];
  void Awake() override;

  void Init(GameTarget* target, int index, std::function<void()> callback);
  void UpdateStartBtn();
  void UpdateIcon();
  void UpdateTimeLimit();
  void StartChallenge();
  void AddStartChallengeLog();

  // Whether the day's record says this challenge (by its template position) has been won.
  bool IsWon() const;
  // "5" for 300 s: minutes as the shortest text of a single-precision number.
  static std::string MinutesText(float seconds);
  static const std::function<void()>& NoAction();

 private:
  void ResolveRefs();
};

}  // namespace challenges
