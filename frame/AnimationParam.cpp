/*
 * Fills the ease and length of an animation from a JSON object, each key on its own. A bad value
 * doesn't stop the other key from being read, so a false result can still come with one field
 * changed.
 */
#include "frame/AnimationParam.h"

#include <string>

namespace frame {

bool AnimationParam::ParseEase(const std::string& name, engine::Ease& out) {
  using engine::Ease;
  static const std::pair<const char*, Ease> kNames[] = {
      {"Linear", Ease::Linear},         {"InQuad", Ease::InQuad},   {"OutQuad", Ease::OutQuad},
      {"InOutQuad", Ease::InOutQuad},   {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic},
      {"InOutCubic", Ease::InOutCubic}, {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart},
      {"InOutQuart", Ease::InOutQuart}, {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint},
      {"InOutQuint", Ease::InOutQuint}, {"InSine", Ease::InSine},   {"OutSine", Ease::OutSine},
      {"InOutSine", Ease::InOutSine},   {"InBack", Ease::InBack},   {"OutBack", Ease::OutBack},
      {"InOutBack", Ease::InOutBack}};
  // The match is exact and case-sensitive: "outquad" finds nothing and leaves out untouched.
  for (const auto& [n, e] : kNames)
    if (name == n) {
      out = e;
      return true;
    }
  return false;
}

bool AnimationParam::Read(const nlohmann::json& j) {
  if (!j.is_object()) return false;
  bool ok = true;
  if (auto it = j.find("AnimationCurve"); it != j.end()) {
    // Holds no value until ParseEase succeeds, so it is read only in that branch.
    engine::Ease e;
    if (it->is_string() && ParseEase(it->get<std::string>(), e))
      AnimationCurve = e;
    else
      ok = false;
  }
  if (auto it = j.find("Duration"); it != j.end()) {
    // The type check comes first because get<float>() throws on a string; 0 passes, -0.5 doesn't.
    if (it->is_number() && it->get<float>() >= 0)
      Duration = it->get<float>();
    else
      ok = false;
  }
  return ok;
}

}  // namespace frame
