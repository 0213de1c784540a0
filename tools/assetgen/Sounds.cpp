// Short synthesized clips: 16-bit PCM mono at 22.05 kHz (tones and clicks need no more, and the
// browser download carries every clip).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "Assets.h"

namespace assetgen {

namespace {

constexpr int kRate = 22050;
constexpr double kTau = 6.283185307179586;
// One merge clip per number made, up to the highest a merge can leave on the board (a
// challenge's top number is at most 25).
constexpr int kLastMergeClip = 24;

double NoteHz(int midi) {
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void Put16(std::vector<unsigned char>& b, uint32_t v) {
  b.push_back(v & 255);
  b.push_back((v >> 8) & 255);
}
void Put32(std::vector<unsigned char>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

std::vector<unsigned char> Wav(const std::vector<double>& samples) {
  std::vector<unsigned char> b;
  uint32_t data = uint32_t(samples.size() * 2);
  for (char ch : std::string("RIFF")) b.push_back(ch);
  Put32(b, 36 + data);
  for (char ch : std::string("WAVEfmt ")) b.push_back(ch);
  Put32(b, 16);
  Put16(b, 1);  // PCM
  Put16(b, 1);  // mono
  Put32(b, kRate);
  Put32(b, kRate * 2);
  Put16(b, 2);
  Put16(b, 16);
  for (char ch : std::string("data")) b.push_back(ch);
  Put32(b, data);
  for (double s : samples) {
    long v = std::lround(std::clamp(s, -1.0, 1.0) * 32767);
    Put16(b, uint32_t(int16_t(v)) & 0xFFFF);
  }
  return b;
}

// Scales to the given peak and fades the ends so no clip starts or stops with a pop.
void Finish(std::vector<double>& s, double peak, double fadeIn, double fadeOut) {
  double m = 0;
  for (double v : s) m = std::max(m, std::fabs(v));
  if (m <= 0) throw std::runtime_error("synthesized clip is silent");
  size_t in = size_t(fadeIn * kRate), out = size_t(fadeOut * kRate);
  for (size_t i = 0; i < s.size(); ++i) {
    double g = peak / m;
    if (i < in) g *= double(i) / in;
    if (out > 0 && i + out >= s.size()) g *= double(s.size() - 1 - i) / out;
    s[i] *= g;
  }
}

std::vector<double> Click() {
  std::vector<double> s(size_t(0.05 * kRate));
  uint32_t noise = 12345;
  double phase = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    double t = double(i) / kRate;
    double f = 1150 + 700 * std::exp(-t / 0.006);
    phase += kTau * f / kRate;
    noise = noise * 1103515245u + 12345u;
    double n = ((noise >> 9) & 0xFFFF) / 32768.0 - 1;
    s[i] = std::sin(phase) * std::exp(-t / 0.011) + 0.25 * n * std::exp(-t / 0.002);
  }
  Finish(s, 0.45, 0.0008, 0.004);
  return s;
}

// A plucked note with a short upward glide at its start, which makes it sound like a pop.
void Pop(std::vector<double>& s, double start, int midi, double decay, double gain) {
  double f0 = NoteHz(midi), phase = 0;
  for (size_t i = size_t(start * kRate); i < s.size(); ++i) {
    double t = double(i) / kRate - start;
    double f = f0 * (1 - 0.18 * std::exp(-t / 0.012));
    phase += kTau * f / kRate;
    double env = std::min(1.0, t / 0.004) * std::exp(-t / decay);
    s[i] += gain * env * (std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.08 * std::sin(3 * phase));
  }
}

// The two-note pop a fifth apart, a semitone higher for every number made: 2 pops on C5/G5.
std::vector<double> Merge(int made) {
  std::vector<double> s(size_t(0.34 * kRate));
  const int root = 60 + (made - 2);
  Pop(s, 0.0, root, 0.06, 0.8);
  Pop(s, 0.085, root + 7, 0.1, 1.0);
  Finish(s, 0.6, 0.001, 0.03);
  return s;
}

// One tick and the rest of a second, so the clip looped gives one tick per second.
std::vector<double> Tick() {
  std::vector<double> s(static_cast<size_t>(kRate));
  for (size_t i = 0; i < size_t(0.04 * kRate); ++i) {
    double t = double(i) / kRate;
    s[i] = (std::sin(kTau * 2100 * t) + 0.6 * std::sin(kTau * 1050 * t)) * std::exp(-t / 0.008);
  }
  Finish(s, 0.5, 0.0005, 0.0);
  return s;
}

// Making the top number: a quick rising arpeggio to the octave with a bright held last note.
std::vector<double> TopNumber() {
  std::vector<double> s(size_t(0.7 * kRate));
  const int notes[4] = {72, 76, 79, 84};  // C6 E6 G6 C7
  for (int i = 0; i < 4; ++i) Pop(s, 0.07 * i, notes[i], i == 3 ? 0.22 : 0.07, i == 3 ? 1.0 : 0.7);
  Finish(s, 0.65, 0.001, 0.08);
  return s;
}

// The end of a round: three soft falling notes, the last one held.
std::vector<double> RoundOver() {
  std::vector<double> s(size_t(0.8 * kRate));
  const int notes[3] = {67, 63, 60};  // G4 Eb4 C4
  for (int i = 0; i < 3; ++i) Pop(s, 0.14 * i, notes[i], i == 2 ? 0.3 : 0.1, 0.8);
  Finish(s, 0.5, 0.001, 0.1);
  return s;
}

// A soft, low "no": two muffled bumps, the second lower, quiet beside the other effects.
std::vector<double> Refuse() {
  std::vector<double> s(size_t(0.18 * kRate));
  const double bumps[2][2] = {{0.0, NoteHz(55)}, {0.075, NoteHz(50)}};  // G3, D3
  for (const auto& b : bumps) {
    double phase = 0;
    for (size_t i = size_t(b[0] * kRate); i < s.size(); ++i) {
      double t = double(i) / kRate - b[0];
      phase += kTau * b[1] * (1 - 0.12 * t / 0.1) / kRate;
      double env = std::min(1.0, t / 0.006) * std::exp(-t / 0.035);
      s[i] += env * (std::sin(phase) + 0.2 * std::sin(2 * phase));
    }
  }
  Finish(s, 0.3, 0.001, 0.02);
  return s;
}

}  // namespace

void MakeSounds(Output& out) {
  out.Job([&out] { out.Bytes("AudioClip/buttonPress.wav", Wav(Click())); });
  out.Job([&out] { out.Bytes("AudioClip/countDown.wav", Wav(Tick())); });
  out.Job([&out] { out.Bytes("AudioClip/refuse.wav", Wav(Refuse())); });
  for (int made = 2; made <= kLastMergeClip; ++made)
    out.Job([&out, made] { out.Bytes("AudioClip/merge" + std::to_string(made) + ".wav", Wav(Merge(made))); });
  out.Job([&out] { out.Bytes("AudioClip/topNumber.wav", Wav(TopNumber())); });
  out.Job([&out] { out.Bytes("AudioClip/roundOver.wav", Wav(RoundOver())); });
}

}  // namespace assetgen
