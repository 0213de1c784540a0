#include "player/PlayerData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <type_traits>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace player {
namespace {

using challenges::GameTarget;
using challenges::GameTargetType;

// Shortest decimal text that reads back as the same float, so 13.2f is stored as 13.2.
double FloatForJson(float f) {
  if (!std::isfinite(f)) return 0.0;
  char buf[32];
  for (int prec = 6; prec <= 9; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(f));
    double d = std::strtod(buf, nullptr);
    if (static_cast<float>(d) == f) return d;
  }
  return static_cast<double>(f);
}

bool ReadInt(const nlohmann::json& v, int& out) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      auto u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return false;
      out = static_cast<int>(u);
      return true;
    }
    auto s = v.get<int64_t>();
    if (s < std::numeric_limits<int>::min() || s > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(s);
    return true;
  }
  return false;
}

bool ReadFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Writes fields into a JSON object.
struct Writer {
  nlohmann::ordered_json& out;
  void operator()(const char* k, const bool& v) { out[k] = v; }
  void operator()(const char* k, const int& v) { out[k] = v; }
  void operator()(const char* k, const float& v) { out[k] = FloatForJson(v); }
  void operator()(const char* k, const std::string& v) { out[k] = v; }
  void operator()(const char* k, const GameTargetType& v) { out[k] = static_cast<int>(v); }
  void operator()(const char* k, const engine::LocalDateTime& v) { out[k] = PlayerData::FormatDateTime(v); }
  template <size_t N>
  void operator()(const char* k, const std::array<int, N>& v) {
    auto a = nlohmann::ordered_json::array();
    for (int x : v) a.push_back(x);
    out[k] = std::move(a);
  }
  void operator()(const char* k, const GameTarget& t);
};

// Reads one JSON value into a field; false when the value has the wrong type (field untouched).
struct Reader {
  bool operator()(const nlohmann::json& j, bool& v) {
    if (!j.is_boolean()) return false;
    v = j.get<bool>();
    return true;
  }
  bool operator()(const nlohmann::json& j, int& v) { return ReadInt(j, v); }
  bool operator()(const nlohmann::json& j, float& v) { return ReadFloat(j, v); }
  bool operator()(const nlohmann::json& j, std::string& v) {
    if (!j.is_string()) return false;
    v = j.get<std::string>();
    return true;
  }
  bool operator()(const nlohmann::json& j, GameTargetType& v) {
    int i = 0;
    if (!ReadInt(j, i)) return false;
    v = static_cast<GameTargetType>(i);
    return true;
  }
  bool operator()(const nlohmann::json& j, engine::LocalDateTime& v) {
    if (!j.is_string()) return false;
    engine::LocalDateTime t;
    if (!engine::Clock::Parse(j.get<std::string>(), t)) return false;
    v = t;
    return true;
  }
  template <size_t N>
  bool operator()(const nlohmann::json& j, std::array<int, N>& v) {
    if (!j.is_array() || j.size() != N) return false;
    std::array<int, N> tmp{};
    for (size_t i = 0; i < N; ++i)
      if (!ReadInt(j[i], tmp[i])) return false;
    v = tmp;
    return true;
  }
};

template <class Target, class V>
void VisitTarget(Target& t, V&& v) {
  v("targetType", t.targetType);
  v("targetNumber", t.targetNumber);
  v("targetCount", t.targetCount);
  v("targetTime", t.targetTime);
  v("upRowCount", t.upRowCount);
  v("speedScale", t.speedScale);
  v("timeScale", t.timeScale);
  v("diffculty", t.diffculty);
  v("index", t.index);
  v("dateKey", t.dateKey);
}

void Writer::operator()(const char* k, const GameTarget& t) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  Writer w{o};
  VisitTarget(t, w);
  out[k] = std::move(o);
}

template <class Data, class V>
void VisitRecord(Data& d, V&& v) {
  v("isInGaming", d.isInGaming);
  v("isInChallenge", d.isInChallenge);
  v("gameStartNumber", d.gameStartNumber);
  v("curTwentyCount", d.curTwentyCount);
  v("curScore", d.curScore);
  v("maxScore", d.maxScore);
  v("curLevelTime", d.curLevelTime);
  v("newLevelTime", d.newLevelTime);
  v("curLeftRewardAdTimes", d.curLeftRewardAdTimes);
  v("blockData", d.blockData);
  v("blockConnectData", d.blockConnectData);
  v("isFirstMerge15", d.isFirstMerge15);
  v("isFirstMerge20", d.isFirstMerge20);
  v("curGameTarget", d.curGameTarget);
  v("challengeLeftTime", d.challengeLeftTime);
  v("isNewUser", d.isNewUser);
  v("isEffectOn", d.isEffectOn);
  v("isVibrationOn", d.isVibrationOn);
  v("curDiamond", d.curDiamond);
  v("userRoundCount", d.userRoundCount);
  v("time1DLogin", d.time1DLogin);
  v("has1DLogin", d.has1DLogin);
  v("has7DLogin", d.has7DLogin);
  v("isFirstNewUserTeach", d.isFirstNewUserTeach);
  v("isFirstNewUserStep1", d.isFirstNewUserStep1);
  v("isFirstNewUserStep3", d.isFirstNewUserStep3);
  v("isFirstAllNewUserStep", d.isFirstAllNewUserStep);
  v("isFirstMerge15ForLog", d.isFirstMerge15ForLog);
  v("isFirstMerge20ForLog", d.isFirstMerge20ForLog);
  v("isFirstShowChallengeGuide", d.isFirstShowChallengeGuide);
  v("isFirstShowCalendar", d.isFirstShowCalendar);
  v("isFirstShowGameTarget", d.isFirstShowGameTarget);
  v("rateLastShowRoundCount", d.rateLastShowRoundCount);
  v("rateShowTimes", d.rateShowTimes);
  v("dailyChallengeShowTimes", d.dailyChallengeShowTimes);
}

void Warn(const std::string& source, const std::string& field, const char* why) {
  engine::Log::Warning(source + ": field \"" + field + "\" " + why + "; keeping its current value");
}

// Fills a nested target field by field with the same rules as the record.
int LoadTarget(const nlohmann::json& j, GameTarget& t, const std::string& source, const std::string& prefix) {
  int rejected = 0;
  VisitTarget(t, [&](const char* k, auto& field) {
    auto it = j.find(k);
    if (it == j.end()) return;
    if (!Reader{}(*it, field)) {
      Warn(source, prefix + k, "has the wrong type");
      ++rejected;
    }
  });
  return rejected;
}

}  // namespace

PlayerData::PlayerData() {
  isFirstMerge15 = true;
  isFirstMerge20 = true;
  time1DLogin = Now();
  ResetGameData();
}

void PlayerData::ResetGameData() {
  const float keepChallengeLeftTime = challengeLeftTime;
  *this = PlayerData(PlayerData::kNoInit{});
  challengeLeftTime = keepChallengeLeftTime;
  ClearBlockData();
  curGameTarget = challenges::GameTarget();
  time1DLogin = Now();
}

void PlayerData::ClearBlockData() {
  blockData.fill(0);
  blockConnectData.fill(0);
}

nlohmann::ordered_json PlayerData::ToJson() const {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  Writer w{out};
  VisitRecord(*this, w);
  if (isInGaming && snapshotTwentyCount >= 0) out["curTwentyCount"] = snapshotTwentyCount;
  return out;
}

int PlayerData::LoadFromJson(const nlohmann::json& value, const std::string& source) {
  if (!value.is_object()) {
    engine::Log::Warning(source + ": not a JSON object; keeping the defaults");
    return 1;
  }
  snapshotTwentyCount = -1;
  int rejected = 0;
  VisitRecord(*this, [&](const char* k, auto& field) {
    auto it = value.find(k);
    if (it == value.end()) return;
    using F = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<F, challenges::GameTarget>) {
      if (!it->is_object()) {
        Warn(source, k, "is not an object");
        ++rejected;
        return;
      }
      rejected += LoadTarget(*it, field, source, std::string(k) + ".");
    } else {
      if (!Reader{}(*it, field)) {
        Warn(source, k, "has the wrong type");
        ++rejected;
      }
    }
  });
  return rejected;
}

bool PlayerData::SetField(const std::string& field, const nlohmann::json& value, std::string* error) {
  snapshotTwentyCount = -1;  // a record set by hand is stored as it is
  bool found = false, ok = false;
  const std::string targetPrefix = "curGameTarget.";
  if (field.compare(0, targetPrefix.size(), targetPrefix) == 0) {
    const std::string sub = field.substr(targetPrefix.size());
    VisitTarget(curGameTarget, [&](const char* k, auto& f) {
      if (found || sub != k) return;
      found = true;
      ok = Reader{}(value, f);
    });
  } else {
    VisitRecord(*this, [&](const char* k, auto& f) {
      if (found || field != k) return;
      found = true;
      using F = std::decay_t<decltype(f)>;
      if constexpr (std::is_same_v<F, challenges::GameTarget>) {
        if (value.is_object()) {
          challenges::GameTarget t = f;
          bool good = true;
          VisitTarget(t, [&](const char* tk, auto& tf) {
            auto it = value.find(tk);
            if (it != value.end() && !Reader{}(*it, tf)) good = false;
          });
          if (good) f = t;
          ok = good;
        }
      } else {
        ok = Reader{}(value, f);
      }
    });
  }
  if (!found) {
    if (error) *error = "unknown player field: " + field;
    return false;
  }
  if (!ok) {
    if (error) *error = "wrong value type for player field " + field + ": " + value.dump();
    return false;
  }
  return true;
}

engine::LocalDateTime PlayerData::Now() {
  if (engine::Engine::HasCurrent()) return engine::Engine::Current().clock.Now();
  engine::Clock c;
  c.UseSystem();
  return c.Now();
}

std::string PlayerData::FormatDateTime(const engine::LocalDateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

}  // namespace player
