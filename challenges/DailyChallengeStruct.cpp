/*
 * Holds one day's challenge results and converts them to and from JSON. A win goes through
 * UpdateChallenge, which changes or adds an entry and then has the manager save. Entries are
 * matched by their Index and not by position, and duplicates read from JSON are kept.
 */
#include "challenges/DailyChallengeStruct.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>

#include "challenges/DailyChallengeManager.h"

namespace challenges {

namespace {
// A day offers three challenges.
constexpr size_t kPerDay = 3;
}  // namespace

DailyChallengeStruct::DailyChallengeStruct() {
  ChallengeSts.reserve(kPerDay);
}

DailyChallengeStruct::DailyChallengeStruct(std::string dateKey) : DateKey(std::move(dateKey)) {
  ChallengeSts.reserve(kPerDay);
}

// The pointer leads into ChallengeSts, so don't keep it across an insertion, which may reallocate
// the vector.
ChallengeSt* DailyChallengeStruct::GetDataByIndex(int index) {
  for (auto& st : ChallengeSts)
    if (st.Index == index) return &st;
  return nullptr;
}

void DailyChallengeStruct::UpdateChallenge(int index, bool isCompleted) {
  if (!isCompleted) return;
  if (ChallengeSt* st = GetDataByIndex(index))
    st->IsCompleted = true;
  else
    ChallengeSts.emplace_back(index, true);
  // Runs for a repeated win too, although that adds no second entry.
  DailyChallengeManager::Instance()->Save();
}

bool DailyChallengeStruct::IsCompleted(int index) const {
  bool completed = false;
  // There is no early exit, so the last match decides: entries (1, true) and (1, false) give false
  // for index 1.
  for (const auto& st : ChallengeSts)
    if (st.Index == index) completed = st.IsCompleted;
  return completed;
}

bool DailyChallengeStruct::IsCompleted() const {
  for (const auto& st : ChallengeSts)
    if (st.IsCompleted) return true;
  return false;
}

nlohmann::json DailyChallengeStruct::ToJson() const {
  nlohmann::json list = nlohmann::json::array();
  for (const auto& st : ChallengeSts) list.push_back({{"Index", st.Index}, {"IsCompleted", st.IsCompleted}});
  return {{"DateKey", DateKey}, {"ChallengeSts", std::move(list)}};
}

bool DailyChallengeStruct::FromJson(const nlohmann::json& value, DailyChallengeStruct& out,
                                    std::string* why) {
  auto fail = [why](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  if (!value.is_object()) return fail("a day's record is not an object");
  auto key = value.find("DateKey");
  if (key == value.end() || !key->is_string()) return fail("\"DateKey\" is missing or not text");
  auto list = value.find("ChallengeSts");
  if (list == value.end() || !list->is_array()) return fail("\"ChallengeSts\" is missing or not a list");
  // Filled apart from out, so a failure halfway through the list leaves out as it was.
  DailyChallengeStruct read(key->get<std::string>());
  for (const auto& e : *list) {
    if (!e.is_object()) return fail("an entry of \"ChallengeSts\" is not an object");
    auto index = e.find("Index");
    auto done = e.find("IsCompleted");
    if (index == e.end() || !index->is_number_integer())
      return fail("an entry's \"Index\" is not a whole number");
    // Large unsigned values are caught before the conversion to int64_t, which could not hold all
    // of them. For example, 3000000000 exceeds 2147483647, so big is set and the entry is refused;
    // negative values skip this test and meet the range check below.
    bool big = index->is_number_unsigned() &&
               index->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    int64_t i = big ? 0 : index->get<int64_t>();
    if (big || i < std::numeric_limits<int32_t>::min() || i > std::numeric_limits<int32_t>::max())
      return fail("an entry's \"Index\" is out of range");
    if (done == e.end() || !done->is_boolean())
      return fail("an entry's \"IsCompleted\" is not true or false");
    read.ChallengeSts.emplace_back(static_cast<int32_t>(i), done->get<bool>());
  }
  out = std::move(read);
  return true;
}

}  // namespace challenges
