/*
 * Converts the player record to and from JSON and holds its values to their ranges. VisitRecord
 * and VisitTarget pair each stored name with its field, and saving, loading and setting by name
 * all walk those two lists with a different visitor. Writer turns fields into JSON; Reader turns
 * JSON into fields and refuses wrong types. Loading runs in two passes, types first and then
 * ranges through ClampToRanges, while SetField checks types only. Both loading and SetField drop
 * snapshotTwentyCount, which otherwise replaces the live count in what ToJson stores during a
 * round.
 */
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
  // JSON has no NaN or infinity: the library would write null, which ReadFloat refuses on the next
  // load.
  if (!std::isfinite(f)) return 0.0;
  char buf[32];
  // Six digits are tried first, and nine are enough to tell any two floats apart. 13.2f widened to
  // double is 13.1999998..., but "%.6g" prints 13.2, which narrows back to the same float, so the
  // first pass returns 13.2.
  for (int prec = 6; prec <= 9; ++prec) {
    std::snprintf(buf, sizeof buf, "%.*g", prec, static_cast<double>(f));
    double d = std::strtod(buf, nullptr);
    if (static_cast<float>(d) == f) return d;
  }
  return static_cast<double>(f);
}

// Takes JSON integers only, so 5.0 is refused. The parser keeps non-negative numbers as unsigned,
// hence two branches. Each compares in 64 bits before narrowing: 3000000000 is refused instead of
// wrapping to a negative int, and out stays untouched.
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

// Whole numbers are welcome here, so a stored 30 loads as 30.0f. The limit is tested on the double
// because narrowing a value beyond float's range is undefined.
bool ReadFloat(const nlohmann::json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

// Writes fields into a JSON object.
struct Writer {
  // Held by reference, so copies of a Writer fill the same object. Keys are kept in the order they
  // are first written, which is the order of the visit.
  nlohmann::ordered_json& out;
  void operator()(const char* k, const bool& v) { out[k] = v; }
  void operator()(const char* k, const int& v) { out[k] = v; }
  void operator()(const char* k, const float& v) { out[k] = FloatForJson(v); }
  void operator()(const char* k, const std::string& v) { out[k] = v; }
  // The enum is stored as its number, so renumbering the enumerators would change the meaning of
  // records already saved.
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
  // Any int is cast, named by an enumerator or not; on the load path ClampTarget then checks the
  // range.
  bool operator()(const nlohmann::json& j, GameTargetType& v) {
    int i = 0;
    if (!ReadInt(j, i)) return false;
    v = static_cast<GameTargetType>(i);
    return true;
  }
  // Parsed into a temporary so that a bad date leaves the field as it was.
  bool operator()(const nlohmann::json& j, engine::LocalDateTime& v) {
    if (!j.is_string()) return false;
    engine::LocalDateTime t;
    if (!engine::Clock::Parse(j.get<std::string>(), t)) return false;
    v = t;
    return true;
  }
  // The length must match exactly: 47 numbers for the 48 cells of blockData are refused. Elements
  // go through tmp, so one bad element leaves the whole field unchanged instead of half
  // overwritten.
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

// The strings are the keys in stored records, "diffculty" included; a renamed key would no longer
// find its old value. Target is deduced as const when writing and mutable when reading, so one
// list serves both.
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

// Defined after VisitTarget because it walks that list, using a second Writer on a nested object.
void Writer::operator()(const char* k, const GameTarget& t) {
  nlohmann::ordered_json o = nlohmann::ordered_json::object();
  Writer w{o};
  VisitTarget(t, w);
  out[k] = std::move(o);
}

// A field of PlayerData is saved, loaded and settable by name only if it is listed here, and the
// order here is the order in the stored text. snapshotTwentyCount is left out because it only
// affects what ToJson writes for curTwentyCount.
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
    // An absent key keeps the target's current value, and a bad one does not stop the fields after
    // it. The prefix makes warnings read "curGameTarget.targetCount".
    auto it = j.find(k);
    if (it == j.end()) return;
    if (!Reader{}(*it, field)) {
      Warn(source, prefix + k, "has the wrong type");
      ++rejected;
    }
  });
  return rejected;
}

// Counters and scores far beyond any real play, low enough that adding to them cannot overflow.
constexpr int kMaxCount = 1000000000;
// The highest number a block carries (the board's own limit; the record does not see the board).
constexpr int kMaxBlockNumber = 24;
// The longest interval between rises the game ever sets (a fresh record holds 30 s).
constexpr float kMaxLevelTime = 60.0f;
// The longest time limit of any challenge.
constexpr float kMaxTargetTime = 300.0f;

// The shared counter lets a caller run many checks in a row and return one total.
template <class T>
void TakeDefault(T& field, const T& def, const std::string& source, const std::string& name, int& fixed) {
  engine::Log::Warning(source + ": field \"" + name + "\" is out of range; it takes its default");
  field = def;
  ++fixed;
}

void CheckInt(int& v, int lo, int hi, int def, const std::string& source, const char* name, int& fixed) {
  if (v < lo || v > hi) TakeDefault(v, def, source, name, fixed);
}

// Floats: lo is inclusive unless openLow, hi inclusive.
void CheckFloat(float& v, float lo, bool openLow, float hi, float def, const std::string& source,
                const char* name, int& fixed) {
  // The comparisons are negated so that NaN, for which each comparison is false, counts as out of
  // range. With lo at 0, openLow decides about zero itself: curLevelTime may be 0, newLevelTime
  // may not.
  bool low = openLow ? !(v > lo) : !(v >= lo);
  if (low || !(v <= hi)) TakeDefault(v, def, source, name, fixed);
}

// Checks the shape only, eight digits such as 20260101, not whether the month and day exist. Empty
// is allowed and means the key is not set.
bool IsDateKey(const std::string& k) {
  if (k.empty()) return true;
  if (k.size() != 8) return false;
  for (char c : k)
    if (c < '0' || c > '9') return false;
  return true;
}

// Each field falls back on its own, so the result can mix stored and default values: a
// targetNumber of 26 takes its default while a targetCount of 4 beside it stays.
int ClampTarget(GameTarget& t, const std::string& source) {
  const GameTarget def;
  int fixed = 0;
  // Compared as an int because Reader can put a number into the enum that no enumerator has.
  const int type = static_cast<int>(t.targetType);
  if (type < 0 || type > static_cast<int>(challenges::kLastGameTargetType))
    TakeDefault(t.targetType, def.targetType, source, "curGameTarget.targetType", fixed);
  CheckInt(t.targetNumber, 19, 25, def.targetNumber, source, "curGameTarget.targetNumber", fixed);
  CheckInt(t.targetCount, 1, 4, def.targetCount, source, "curGameTarget.targetCount", fixed);
  CheckFloat(t.targetTime, 0, true, kMaxTargetTime, def.targetTime, source, "curGameTarget.targetTime",
             fixed);
  CheckInt(t.upRowCount, 1, 2, def.upRowCount, source, "curGameTarget.upRowCount", fixed);
  CheckFloat(t.speedScale, 0, true, 10.0f, def.speedScale, source, "curGameTarget.speedScale", fixed);
  CheckFloat(t.timeScale, 0, true, 3.0f, def.timeScale, source, "curGameTarget.timeScale", fixed);
  CheckInt(t.diffculty, 0, 2, def.diffculty, source, "curGameTarget.diffculty", fixed);
  CheckInt(t.index, 0, 17, def.index, source, "curGameTarget.index", fixed);
  if (!IsDateKey(t.dateKey)) TakeDefault(t.dateKey, def.dateKey, source, "curGameTarget.dateKey", fixed);
  return fixed;
}

}  // namespace

PlayerData::PlayerData() {
  isFirstMerge15 = true;
  isFirstMerge20 = true;
  time1DLogin = Now();
  ResetGameData();
}

// Assigning a whole fresh object also resets members that VisitRecord does not list, such as
// snapshotTwentyCount. The blank comes from the kNoInit constructor, which applies the member
// initialisers alone; the public constructor calls this method, so using it here would recurse
// without end.
void PlayerData::ResetGameData() {
  // The assignment below overwrites every member, so the value to be kept has to be taken out
  // first.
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
  // Replaces the value VisitRecord has just written, and the key keeps its place. With a live
  // count of 3 and a snapshot of 4, a running round stores 4; outside a round 3 is stored. The
  // member itself does not change.
  if (isInGaming && snapshotTwentyCount >= 0) out["curTwentyCount"] = snapshotTwentyCount;
  return out;
}

int PlayerData::LoadFromJson(const nlohmann::json& value, const std::string& source) {
  // Returns before anything is touched, the snapshot count included.
  if (!value.is_object()) {
    engine::Log::Warning(source + ": not a JSON object; keeping the defaults");
    return 1;
  }
  // The loaded count belongs to the loaded board; a snapshot from before the load must not replace
  // it at the next save.
  snapshotTwentyCount = -1;
  int rejected = 0;
  VisitRecord(*this, [&](const char* k, auto& field) {
    auto it = value.find(k);
    if (it == value.end()) return;
    using F = std::decay_t<decltype(field)>;
    // Decided at compile time because Reader has no overload for GameTarget, so the other branch
    // would not compile for that field.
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
  // The range pass covers the whole record, fields absent from the JSON too. On a fresh record, a
  // curScore of "12" (a string) and a gameStartNumber of 7 give 1 + 1 = 2.
  return rejected + ClampToRanges(source);
}

int PlayerData::ClampToRanges(const std::string& source) {
  // Built with kNoInit to have the plain defaults without asking for the current time.
  const PlayerData def(kNoInit{});
  int fixed = 0;
  if (gameStartNumber != 5 && gameStartNumber != 10 && gameStartNumber != 15)
    TakeDefault(gameStartNumber, def.gameStartNumber, source, "gameStartNumber", fixed);
  CheckInt(curTwentyCount, 0, kMaxCount, def.curTwentyCount, source, "curTwentyCount", fixed);
  CheckInt(curScore, 0, kMaxCount, def.curScore, source, "curScore", fixed);
  CheckInt(maxScore, 0, kMaxCount, def.maxScore, source, "maxScore", fixed);
  CheckFloat(curLevelTime, 0, false, kMaxLevelTime, def.curLevelTime, source, "curLevelTime", fixed);
  CheckFloat(newLevelTime, 0, true, kMaxLevelTime, def.newLevelTime, source, "newLevelTime", fixed);
  // The default is also the upper bound: with a default of 3, both 4 and -1 become 3.
  CheckInt(curLeftRewardAdTimes, 0, def.curLeftRewardAdTimes, def.curLeftRewardAdTimes, source,
           "curLeftRewardAdTimes", fixed);
  // A cell holds no block (0) or a number a block can carry; a link entry is 0 or 1.
  bool badCell = false, badLink = false;
  // Only the bad cells are emptied, so the rest of a board survives. Three bad cells still give
  // one warning and add 1 to the count.
  for (int& n : blockData) {
    if (n >= 0 && n <= kMaxBlockNumber) continue;
    n = 0;
    badCell = true;
  }
  for (int& l : blockConnectData) {
    if (l == 0 || l == 1) continue;
    l = 0;
    badLink = true;
  }
  if (badCell) {
    engine::Log::Warning(source +
                         ": field \"blockData\" holds numbers no block can carry; those cells are empty");
    ++fixed;
  }
  if (badLink) {
    engine::Log::Warning(source +
                         ": field \"blockConnectData\" holds entries other than 0 and 1; those are 0");
    ++fixed;
  }
  fixed += ClampTarget(curGameTarget, source);
  CheckFloat(challengeLeftTime, 0, false, kMaxTargetTime, def.challengeLeftTime, source, "challengeLeftTime",
             fixed);
  CheckInt(curDiamond, 0, kMaxCount, def.curDiamond, source, "curDiamond", fixed);
  CheckInt(userRoundCount, 0, kMaxCount, def.userRoundCount, source, "userRoundCount", fixed);
  CheckInt(rateLastShowRoundCount, 0, kMaxCount, def.rateLastShowRoundCount, source, "rateLastShowRoundCount",
           fixed);
  CheckInt(rateShowTimes, 0, kMaxCount, def.rateShowTimes, source, "rateShowTimes", fixed);
  CheckInt(dailyChallengeShowTimes, 0, kMaxCount, def.dailyChallengeShowTimes, source,
           "dailyChallengeShowTimes", fixed);
  return fixed;
}

bool PlayerData::SetField(const std::string& field, const nlohmann::json& value, std::string* error) {
  snapshotTwentyCount = -1;  // a record set by hand is stored as it is
  bool found = false, ok = false;
  const std::string targetPrefix = "curGameTarget.";
  // With the dot a single target field is meant; plain "curGameTarget" goes to the other branch
  // and takes a whole object.
  if (field.compare(0, targetPrefix.size(), targetPrefix) == 0) {
    const std::string sub = field.substr(targetPrefix.size());
    VisitTarget(curGameTarget, [&](const char* k, auto& f) {
      // The visit cannot stop early, so once a name has matched the remaining fields are skipped
      // here.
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
          // Worked on as a copy, so that one bad value rejects the whole object:
          // {"targetCount":2,"index":"x"} changes nothing. Keys left out keep their current
          // values.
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
  // The text is dumped with the replace handler because the default one throws on invalid UTF-8,
  // which a string value can hold.
  if (!ok) {
    // A value from outside may be any size; the message shows its start.
    std::string shown = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (shown.size() > 80) shown = shown.substr(0, 80) + "...";
    if (error) *error = "wrong value type for player field " + field + ": " + shown;
    return false;
  }
  return true;
}

// The constructor comes through here, so a record can be built before any engine exists; it then
// reads the system clock.
engine::LocalDateTime PlayerData::Now() {
  if (engine::Engine::HasCurrent()) return engine::Engine::Current().clock.Now();
  engine::Clock c;
  c.UseSystem();
  return c.Now();
}

// Zero-padded and without a time zone, as in 2026-01-05T09:03:00. Reader hands this text to
// Clock::Parse, so the two formats must agree.
std::string PlayerData::FormatDateTime(const engine::LocalDateTime& t) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

}  // namespace player
