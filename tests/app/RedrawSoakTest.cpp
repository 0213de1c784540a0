// Seeded random play (drags, taps on the popups' buttons, rising rows, pauses and resumes) with
// pairs of screenshots a frame apart: wherever the second one was not drawn again, it must
// show what a fresh drawing of that frame shows. A failure is shrunk to the shortest play that
// still shows it, kept as two replayable scripts. QUORBIT_SOAK_MINUTES lengthens the play.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/app/GamePlay.h"
#include "tests/app/RunBinary.h"
#include "tests/common/Env.h"
#include "tests/common/Files.h"

namespace {

const std::string kStart = "player set isNewUser false\nplayer set dailyChallengeShowTimes 3\n";
const std::string kArgs = "--scene 2 --now 2021-03-15T10:00:00 --seed ";

std::vector<uint32_t> Pixels(const std::string& png) {
  std::vector<uint32_t> out;
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  if (!s) return out;
  for (int y = 0; y < s->h; ++y) {
    const auto* row =
        reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
    out.insert(out.end(), row, row + s->w);
  }
  SDL_FreeSurface(s);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

// Plays `play`, then a screenshot, `gap` frames and another one; then, in a new run, the same
// play and frames with only the last screenshot (a fresh drawing). "reused" when the second
// screenshot of the first run was not drawn again; "differ" when its picture is not the fresh one.
struct Check {
  bool ran = false, reused = false, differ = false;
};
Check CheckPair(const std::vector<std::string>& play, int gap, const std::string& dir,
                const std::string& args) {
  Check c;
  std::vector<std::string> kept = play, fresh = play;
  kept.insert(kept.end(), {"screenshot " + dir + "/a.png", "dump frames", "frames " + std::to_string(gap),
                           "screenshot " + dir + "/b.png", "dump frames"});
  fresh.insert(fresh.end(), {"frames " + std::to_string(gap), "screenshot " + dir + "/fresh.png"});
  const BinaryRun k = RunScript(kStart + Join(kept), dir + "/kept", args);
  const BinaryRun f = RunScript(kStart + Join(fresh), dir + "/fresh", args);
  std::vector<long long> drawn;
  for (const auto& j : k.json)
    if (j.is_object() && j.contains("rendered")) drawn.push_back(j["rendered"].get<long long>());
  if (k.status != 0 || f.status != 0 || drawn.size() != 2) return c;
  c.ran = true;
  c.reused = drawn[1] == drawn[0];
  const std::vector<uint32_t> b = Pixels(dir + "/b.png"), fr = Pixels(dir + "/fresh.png");
  c.differ = b.empty() || b != fr;
  return c;
}

class RedrawSoak : public ::testing::TestWithParam<uint32_t> {};

TEST_P(RedrawSoak, AFrameThatWasNotDrawnAgainLooksLikeAFreshDrawing) {
  const uint32_t seed = GetParam();
  const std::string dir = testkit::MakeTempFolder("qb-redraw-soak");
  ASSERT_FALSE(dir.empty());
  const std::string args = kArgs + std::to_string(seed);
  const int minutes = testkit::EnvCount("QUORBIT_SOAK_MINUTES", 0);
  gameplay::PlayOptions o;
  o.frames = minutes * 3600 + 1200;
  o.savePointEvery = 5;
  const std::vector<std::string> play = Lines(gameplay::RandomPlay(seed, o));

  // One run with pairs of screenshots a frame apart at random lines of the play.
  std::mt19937 rng(seed);
  std::vector<size_t> at;
  for (int i = 0; i < 12 + minutes * 40; ++i)
    at.push_back(std::uniform_int_distribution<size_t>(0, play.size())(rng));
  std::sort(at.begin(), at.end());
  std::vector<std::string> kept;
  for (size_t line = 0, next = 0; line <= play.size(); ++line) {
    for (; next < at.size() && at[next] == line; ++next) {
      const std::string n = std::to_string(next);
      kept.insert(kept.end(), {"screenshot " + dir + "/a" + n + ".png", "dump frames", "frames 1",
                               "screenshot " + dir + "/b" + n + ".png", "dump frames"});
    }
    if (line < play.size()) kept.push_back(play[line]);
  }
  // The same play up to each pair, without the screenshots: the earlier pairs' frames run.
  std::vector<std::vector<std::string>> prefixes(at.size());
  for (size_t i = 0; i < at.size(); ++i)
    for (size_t line = 0, next = 0; line <= at[i]; ++line) {
      for (; next < i && at[next] == line; ++next) prefixes[i].push_back("frames 1");
      if (line < at[i]) prefixes[i].push_back(play[line]);
    }
  const BinaryRun k = RunScript(kStart + Join(kept), dir + "/kept", args);
  ASSERT_EQ(k.status, 0) << "seed " << seed << ", files in " << dir;
  std::vector<long long> drawn;
  for (const auto& j : k.json)
    if (j.is_object() && j.contains("rendered")) drawn.push_back(j["rendered"].get<long long>());
  ASSERT_EQ(drawn.size(), 2 * at.size());

  // Each second screenshot that was not drawn again against a fresh run of the same play.
  int compared = 0;
  for (size_t i = 0; i < at.size() && compared < 3 + minutes * 20; ++i) {
    if (drawn[2 * i + 1] != drawn[2 * i]) continue;
    ++compared;
    const std::string n = std::to_string(i), freshDir = dir + "/fresh" + n;
    std::vector<std::string> fresh = prefixes[i];
    fresh.insert(fresh.end(), {"frames 1", "screenshot " + freshDir + "/b.png"});
    ASSERT_EQ(RunScript(kStart + Join(fresh), freshDir, args).status, 0) << "files in " << freshDir;
    const std::vector<uint32_t> b = Pixels(dir + "/b" + n + ".png");
    if (!b.empty() && b == Pixels(freshDir + "/b.png")) continue;
    // Shrink: drop chunks of the play as long as the fault stays.
    std::vector<std::string> prefix = prefixes[i];
    for (size_t chunk = prefix.size() / 2; chunk > 0; chunk /= 2)
      for (size_t from = 0; from + chunk <= prefix.size();) {
        std::vector<std::string> shorter = prefix;
        shorter.erase(shorter.begin() + static_cast<long>(from),
                      shorter.begin() + static_cast<long>(from + chunk));
        const Check s = CheckPair(shorter, 1, dir + "/shrink", args);
        if (s.ran && s.reused && s.differ)
          prefix = shorter;
        else
          from += chunk;
      }
    const std::string small = dir + "/shrunk";
    const Check s = CheckPair(prefix, 1, small, args);  // leaves the shrunk scripts behind
    ADD_FAILURE() << "seed " << seed << ", pair " << i
                  << ": a screenshot of a frame not drawn again differs from a fresh drawing; replay "
                  << small << "/kept/script.txt against " << small << "/fresh/script.txt (" << args << ")"
                  << (s.differ ? "" : " (the shrunk play no longer shows it)");
    return;
  }
  // A round's time bar crosses a pixel in about half the frames: some pairs must have been kept.
  EXPECT_GT(compared, 0) << "no pair showed a frame that was not drawn again";
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RedrawSoak, ::testing::Values(1u, 2u));

}  // namespace
