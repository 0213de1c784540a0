/*
 * Takes the calls a round makes on its services and keeps them in public lists and counters,
 * performing none of them. The four event calls share one list, tagged by channel, so their order
 * across channels is kept; the order between an event and, say, a panel is not. Two public
 * switches set what the round is told about vibration and ads.
 */
#pragma once
// A recording stand-in for the board controller's services: what a round sends out, in order.
#include <ostream>
#include <string>
#include <vector>

#include "board/RoundServices.h"
#include "challenges/GameTarget.h"

namespace testkit {

struct Event {
  std::string channel, name, key;
  int value = 0;
  bool operator==(const Event& o) const {
    return channel == o.channel && name == o.name && key == o.key && value == o.value;
  }
};
// Lets gtest print a mismatched event in readable form, such as analytics:start(level=2).
inline std::ostream& operator<<(std::ostream& os, const Event& e) {
  return os << e.channel << ":" << e.name << "(" << e.key << "=" << e.value << ")";
}

class RecordingRoundServices : public board::RoundServices {
 public:
  std::vector<Event> events;
  std::vector<std::string> effects, music, panels, errors, wins;
  std::vector<board::Achievement> achievements;
  int vibrations = 0, adShows = 0, shares = 0;
  bool vibrateOn = true, adReady = true;

  void PlayEffectMusic(const std::string& clip) override { effects.push_back(clip); }
  void PlayBGMusic(const std::string& clip) override { music.push_back(clip); }
  bool IsVibrateOpen() override { return vibrateOn; }
  void MergeVibrate() override { ++vibrations; }
  bool IsRewardedAdReady() override { return adReady; }
  // Only counts the request; nothing is reported back to the round.
  void ShowRewardedAd() override { ++adShows; }
  void LogCommonEvent(const std::string& n, const std::string& k, int v) override {
    events.push_back({"analytics", n, k, v});
  }
  void LogTenjinCommonEvent(const std::string& n, const std::string& k, int v) override {
    events.push_back({"attribution", n, k, v});
  }
  void SendStartTrialEvent(const std::string& n, const std::string& k, int v) override {
    events.push_back({"attribution2-trial", n, k, v});
  }
  void SendCustomEvent(const std::string& n, const std::string& k, int v) override {
    events.push_back({"attribution2", n, k, v});
  }
  void LogError(const std::string& t) override { errors.push_back(t); }
  void UnlockAchievement(board::Achievement a) override { achievements.push_back(a); }
  void GameShare() override { ++shares; }
  void ShowPanel(const std::string& name) override { panels.push_back(name); }
  // Copies the day key, so later changes to the record do not alter the list.
  void HandleChallengeWin(challenges::GameTarget& t) override { wins.push_back(t.dateKey); }

  // Ignores the channel: one name sent on two channels counts as 2.
  int Count(const std::string& name) const {
    int n = 0;
    for (auto& e : events)
      if (e.name == name) ++n;
    return n;
  }
  // Null when no event has that name. The pointer leads into events, so another recorded event may
  // invalidate it.
  const Event* Last(const std::string& name) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
      if (it->name == name) return &*it;
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (auto& e : events) out.push_back(e.name);
    return out;
  }
};

}  // namespace testkit
