// Checks the sprites and clips the build generates, as files: the names the game asks for,
// the sizes the layouts rely on, and clips that play cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

const std::string kResources = std::string(QUORBIT_ASSET_DIR) + "/Resources/";

std::vector<unsigned char> ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

uint32_t Be32(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t Le32(const unsigned char* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}
uint16_t Le16(const unsigned char* p) {
  return uint16_t(p[1] << 8 | p[0]);
}

struct Png {
  std::string error;  // empty when the header is a valid PNG header
  int width = 0, height = 0, depth = 0, colourType = 0;
};

Png ReadPngHeader(const std::string& path) {
  static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<unsigned char> b = ReadAll(path);
  Png p;
  if (b.empty())
    p.error = "missing or empty";
  else if (b.size() < 33 || !std::equal(sig, sig + 8, b.begin()))
    p.error = "not a PNG";
  else if (Be32(&b[8]) != 13 || std::string(b.begin() + 12, b.begin() + 16) != "IHDR")
    p.error = "no IHDR first";
  else
    p.width = int(Be32(&b[16])), p.height = int(Be32(&b[20])), p.depth = b[24], p.colourType = b[25];
  return p;
}

struct Sprite {
  std::string path;  // under Resources/
  int width, height;
};

// The sprites the game looks up by name, with the sizes the layouts are made for.
std::vector<Sprite> NamedSprites() {
  std::vector<Sprite> s;
  for (int n = 1; n <= 25; ++n)
    s.push_back({"Sprite/NormalNumber/Number" + std::to_string(n) + ".png", 180, 180});
  for (int n = 1; n <= 24; ++n)
    s.push_back({"Sprite/GrayNumber/GrayNumber" + std::to_string(n) + ".png", 180, 180});
  for (const char* name : {"Effect", "EffectStop", "shake", "shakeStop"})
    s.push_back({std::string("Sprite/StartPanel/") + name + ".png", 160, 160});
  for (int n = 1; n <= 3; ++n)
    s.push_back({"Sprite/DailyChallenge/dc_metal" + std::to_string(n) + ".png", 200, 200});
  for (const char* name : {"dc_target_3min", "dc_target_devil", "dc_target_2lines"})
    s.push_back({std::string("Sprite/DailyChallenge/Select/") + name + ".png", 180, 180});
  return s;
}

void ExpectRgbaPng(const Sprite& s) {
  SCOPED_TRACE(s.path);
  Png p = ReadPngHeader(kResources + s.path);
  ASSERT_EQ(p.error, "");
  EXPECT_EQ(p.width, s.width);
  EXPECT_EQ(p.height, s.height);
  EXPECT_EQ(p.depth, 8);
  EXPECT_EQ(p.colourType, 6) << "expected 8-bit RGBA (rounded pieces need alpha)";
}

TEST(GeneratedSprites, EverySpriteTheGameNamesIsAnRgbaPngOfItsSize) {
  for (const Sprite& s : NamedSprites()) ExpectRgbaPng(s);
}

// The layout writers take names and sizes from the generator's README; every single-file row
// there must match what was generated, so the list cannot drift from the pictures.
TEST(GeneratedSprites, EveryPieceTheReadmeListsExistsAtItsListedSize) {
  std::ifstream readme(std::string(QUORBIT_SOURCE_DIR) + "/tools/assetgen/README.md");
  ASSERT_TRUE(readme) << "tools/assetgen/README.md not found";
  const std::regex row(R"(^\| `(Sprite/[A-Za-z0-9_/]+\.png)` \| (\d+)x(\d+) \|)");
  std::vector<Sprite> listed;
  for (std::string line; std::getline(readme, line);) {
    std::smatch m;
    if (std::regex_search(line, m, row)) listed.push_back({m[1], std::stoi(m[2]), std::stoi(m[3])});
  }
  ASSERT_GE(listed.size(), 40u) << "README table rows not recognised";
  for (const Sprite& s : listed) ExpectRgbaPng(s);
}

struct Wav {
  std::string error;
  int format = 0, channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;
  double Seconds() const { return rate ? double(samples.size()) / rate : 0; }
};

// Walks the RIFF chunks rather than assuming a 44-byte header.
Wav ReadWav(const std::string& path) {
  std::vector<unsigned char> b = ReadAll(path);
  Wav w;
  if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
      std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
    w.error = b.empty() ? "missing or empty" : "not RIFF/WAVE";
    return w;
  }
  if (Le32(&b[4]) + 8 != b.size()) w.error = "RIFF size does not match the file";
  bool fmt = false, data = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    std::string id(b.begin() + at, b.begin() + at + 4);
    size_t len = Le32(&b[at + 4]), body = at + 8;
    if (body + len > b.size()) {
      w.error = "chunk " + id + " runs past the end";
      return w;
    }
    if (id == "fmt " && len >= 16) {
      fmt = true;
      w.format = Le16(&b[body]), w.channels = Le16(&b[body + 2]), w.rate = int(Le32(&b[body + 4]));
      w.bits = Le16(&b[body + 14]);
    } else if (id == "data") {
      data = true;
      for (size_t i = 0; i + 1 < len; i += 2) w.samples.push_back(int16_t(Le16(&b[body + i])));
    }
    at = body + len + (len & 1);
  }
  if (!fmt || !data) w.error = "fmt or data chunk missing";
  return w;
}

struct Clip {
  const char* name;
  double minSeconds, maxSeconds;
  bool effect;  // one-shot: must start and end in silence
};

const Clip kClips[] = {
    {"buttonPress", 0.02, 0.3, true},
    {"merge2", 0.1, 0.8, true},
    {"merge13", 0.1, 0.8, true},
    {"merge24", 0.1, 0.8, true},
    {"topNumber", 0.3, 1.2, true},
    {"roundOver", 0.3, 1.2, true},
    // Looped during the ten-second countdown: one tick a second.
    {"countDown", 0.999, 1.001, true},
    // A refused touch: short and soft.
    {"refuse", 0.05, 0.3, true},
};

Wav LoadClip(const Clip& c) {
  return ReadWav(kResources + "AudioClip/" + c.name + ".wav");
}

int Peak(const std::vector<int16_t>& s) {
  int m = 0;
  for (int16_t v : s) m = std::max(m, std::abs(int(v)));
  return m;
}

TEST(GeneratedClips, EachIsMono16BitPcmAt22050WithASaneLength) {
  for (const Clip& c : kClips) {
    SCOPED_TRACE(c.name);
    Wav w = LoadClip(c);
    ASSERT_EQ(w.error, "");
    EXPECT_EQ(w.format, 1) << "PCM";
    EXPECT_EQ(w.channels, 1);
    EXPECT_EQ(w.rate, 22050);
    EXPECT_EQ(w.bits, 16);
    EXPECT_GE(w.Seconds(), c.minSeconds);
    EXPECT_LE(w.Seconds(), c.maxSeconds);
  }
}

TEST(GeneratedClips, AreAudibleButNeverClip) {
  for (const Clip& c : kClips) {
    SCOPED_TRACE(c.name);
    Wav w = LoadClip(c);
    ASSERT_EQ(w.error, "");
    int peak = Peak(w.samples);
    EXPECT_GT(peak, 32767 / 20);
    EXPECT_LT(peak, 32767 * 99 / 100);
  }
}

TEST(GeneratedClips, EffectsStartAndEndInSilenceSoTheyDoNotPop) {
  for (const Clip& c : kClips) {
    if (!c.effect) continue;
    SCOPED_TRACE(c.name);
    Wav w = LoadClip(c);
    ASSERT_EQ(w.error, "");
    ASSERT_FALSE(w.samples.empty());
    EXPECT_LT(std::abs(int(w.samples.front())), 328);
    EXPECT_LT(std::abs(int(w.samples.back())), 328);
  }
}

TEST(GeneratedClips, CountDownIsOneTickThenSilence) {
  Wav w = ReadWav(kResources + "AudioClip/countDown.wav");
  ASSERT_EQ(w.error, "");
  size_t tickEnd = size_t(0.1 * w.rate);
  ASSERT_GT(w.samples.size(), tickEnd);
  EXPECT_GT(Peak(std::vector<int16_t>(w.samples.begin(), w.samples.begin() + tickEnd)), 32767 / 10);
  EXPECT_LT(Peak(std::vector<int16_t>(w.samples.begin() + tickEnd, w.samples.end())), 328);
}

// The pitch of a clip's opening note, from the zero crossings of its first 60 ms.
double OpeningPitch(const Wav& w) {
  const size_t n = std::min(w.samples.size(), size_t(0.06 * w.rate));
  int crossings = 0;
  for (size_t i = 1; i < n; ++i)
    if ((w.samples[i - 1] < 0) != (w.samples[i] < 0)) ++crossings;
  return crossings / 2.0 / (double(n) / w.rate);
}

// Every number made has its own merge clip, a semitone above the one before.
TEST(GeneratedClips, MergeClipsRiseASemitoneANumber) {
  double last = 0, first = 0;
  for (int made = 2; made <= 24; ++made) {
    SCOPED_TRACE(made);
    Wav w = ReadWav(kResources + "AudioClip/merge" + std::to_string(made) + ".wav");
    ASSERT_EQ(w.error, "");
    double f = OpeningPitch(w);
    if (made == 2) first = f;
    EXPECT_GT(f, last * 1.03);
    last = f;
  }
  EXPECT_NEAR(last / first, std::pow(2.0, 22 / 12.0), 0.2);
}

}  // namespace
