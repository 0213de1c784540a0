#pragma once
#include <functional>
#include <string>

// What the board controller calls on the panels of the game screen. The panel components
// implement these next to engine::Component; the controller finds them on the objects it holds.
namespace board {

class INormalGameTitlePanel {
 public:
  virtual ~INormalGameTitlePanel() = default;
  virtual void UpdateTitleData() = 0;
  virtual void UpdateScoreNumber() = 0;
  virtual void UpdateTwentyNumber() = 0;
};

class IDailyChallengeTitlePanel {
 public:
  virtual ~IDailyChallengeTitlePanel() = default;
  virtual void UpdateTitleData() = 0;
  virtual void UpdateCurTargetNumber() = 0;
  virtual void UpdateCurTimeLeft(float leftTime) = 0;
};

class ICommonMsgPanel {
 public:
  virtual ~ICommonMsgPanel() = default;
  virtual void Init(const std::string& content, const std::string& title, std::function<void()> callback) = 0;
};

class IDailyChallengeFailPanel {
 public:
  virtual ~IDailyChallengeFailPanel() = default;
  virtual void InitNumberImage(int curMaxNumber) = 0;
};

class IGameGuidePanel {
 public:
  virtual ~IGameGuidePanel() = default;
  virtual void ShowFirstGuideTip() = 0;
  virtual void ShowLastGuideTip() = 0;
  virtual void SetGuideText(const std::string& text) = 0;
};

}  // namespace board
