#include "frame/CommonUtils.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "frame/NexmoorAPIExtension.h"

// The error-free transformations below rely on every operation rounding on its own.
#if defined(__clang__)
#pragma clang fp contract(off)
#endif

namespace NexmoorFramework {

namespace {

// ---- Exact argument reduction --------------------------------------------------------

// 2/pi to 256 bits after the binary point, most significant word first.
constexpr uint32_t kTwoOverPi[8] = {0xA2F9836E, 0x4E441529, 0xFC2757D1, 0xF534DDC0,
                                    0xDB629599, 0x3C439041, 0xFE5163AB, 0xDEBBC561};

// |n| = (quadrant + f) * pi/2 with |f| <= 1/2, f = (negative ? -1 : 1) * frac / 2^256.
struct Reduced {
  int quadrant = 0;
  bool negative = false;
  uint32_t frac[8] = {};  // most significant word first
};

// m * 2/pi is computed exactly from the table, so the only error is the table's truncation:
// below m * 2^-256 <= 2^-225 in f. For |n| <= 2^31, |f| never falls below 2^-32 (the closest
// case is n = 534483448), which leaves f well over 190 correct bits.
Reduced Reduce(uint32_t m) {
  uint32_t p[9];
  uint64_t carry = 0;
  for (int i = 7; i >= 0; --i) {
    uint64_t t = static_cast<uint64_t>(m) * kTwoOverPi[i] + carry;
    p[i + 1] = static_cast<uint32_t>(t);
    carry = t >> 32;
  }
  p[0] = static_cast<uint32_t>(carry);  // the integer part

  Reduced r;
  r.quadrant = static_cast<int>(p[0] & 3u);
  r.negative = (p[1] >> 31) != 0;  // the fraction is 1/2 or more: round the quadrant up
  if (r.negative) {
    r.quadrant = (r.quadrant + 1) & 3;
    // 1 - F as the two's complement of the 256-bit fraction.
    uint64_t c = 1;
    for (int i = 7; i >= 0; --i) {
      uint64_t t = static_cast<uint64_t>(~p[i + 1]) + c;
      r.frac[i] = static_cast<uint32_t>(t);
      c = t >> 32;
    }
  } else {
    for (int i = 0; i < 8; ++i) r.frac[i] = p[i + 1];
  }
  return r;
}

// ---- Double-double arithmetic ------------------------------------------------------------

struct DD {
  double hi, lo;
};

inline void TwoSum(double a, double b, double& s, double& e) {
  s = a + b;
  double bb = s - a;
  e = (a - (s - bb)) + (b - bb);
}

inline void QuickTwoSum(double a, double b, double& s, double& e) {  // |a| >= |b|
  s = a + b;
  e = b - (s - a);
}

inline void TwoProd(double a, double b, double& p, double& e) {
  p = a * b;
#if defined(FP_FAST_FMA)
  e = std::fma(a, b, -p);
#else
  // Veltkamp splitting: every partial product is exact.
  constexpr double kSplit = 134217729.0;  // 2^27 + 1
  double ca = kSplit * a, cb = kSplit * b;
  double ah = ca - (ca - a), al = a - ah;
  double bh = cb - (cb - b), bl = b - bh;
  e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
#endif
}

inline DD Add(DD a, DD b) {
  double s, e, t, f;
  TwoSum(a.hi, b.hi, s, e);
  TwoSum(a.lo, b.lo, t, f);
  e += t;
  QuickTwoSum(s, e, s, e);
  e += f;
  QuickTwoSum(s, e, s, e);
  return {s, e};
}

inline DD AddDouble(DD a, double b) {
  double s, e;
  TwoSum(a.hi, b, s, e);
  e += a.lo;
  QuickTwoSum(s, e, s, e);
  return {s, e};
}

inline DD Mul(DD a, DD b) {
  double p, e;
  TwoProd(a.hi, b.hi, p, e);
  e += a.hi * b.lo + a.lo * b.hi;
  QuickTwoSum(p, e, p, e);
  return {p, e};
}

// pi/2 rounded to double-double (relative error 1e-33).
constexpr DD kPiOver2 = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54};

// (-1)^k / (2k+1)! and (-1)^k / (2k)!, k = 0..14, each rounded to double-double. On
// |r| <= pi/4 the first omitted terms are below 2^-112 and 2^-118 of the result.
constexpr int kTerms = 15;
constexpr DD kSinCoeff[kTerms] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},
    {0x1.952c77030ad4ap-49, 0x1.ac981465ddc6cp-103},
    {-0x1.2f49b46814157p-57, -0x1.2650f61dbdcb4p-112},
    {0x1.71b8ef6dcf572p-66, -0x1.d043ae40c4647p-120},
    {-0x1.761b41316381ap-75, 0x1.3423c7d91404fp-130},
    {0x1.3f3ccdd165fa9p-84, -0x1.58ddadf344487p-139},
    {-0x1.d1ab1c2dccea3p-94, -0x1.054d0c78aea14p-149},
    {0x1.259f98b4358adp-103, 0x1.eaf8c39dd9bc5p-157},
};
constexpr DD kCosCoeff[kTerms] = {
    {0x1.0000000000000p+0, 0x0.0p+0},
    {-0x1.0000000000000p-1, 0x0.0p+0},
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},
    {-0x1.6827863b97d97p-53, -0x1.eec01221a8b0bp-107},
    {0x1.e542ba4020225p-62, 0x1.ea72b4afe3c2fp-120},
    {-0x1.0ce396db7f853p-70, 0x1.aebcdbd20331cp-124},
    {0x1.f2cf01972f578p-80, -0x1.9ada5fcc1ab14p-135},
    {-0x1.88e85fc6a4e5ap-89, 0x1.71c37ebd16540p-143},
    {0x1.0a18a2635085dp-98, 0x1.b9e2e28e1aa54p-153},
};

// Terms from z^9 on are below 2^-59 of the result, so plain doubles carry them well enough;
// the rest runs in double-double.
constexpr int kDoubleTail = 9;

DD Horner(const DD (&c)[kTerms], DD z) {
  double tail = c[kTerms - 1].hi;
  for (int k = kTerms - 2; k >= kDoubleTail; --k) tail = tail * z.hi + c[k].hi;
  DD p = {tail, 0};
  for (int k = kDoubleTail - 1; k >= 0; --k) p = Add(Mul(p, z), c[k]);
  return p;
}

// The bound used to decide rounding: comfortably above the evaluation's error, which is
// near 2^-100 (reduction 2^-102, series and products a few 2^-104 each).
constexpr double kRelErrorBound = 0x1p-95;

// ---- 256-bit fixed point ------------------------------------------------------------------

// Value = (w[0] + w[1] 2^32 + ... + w[8] 2^256) / 2^256: one integer word, 256 fraction bits.
struct Fix {
  uint32_t w[9] = {};
};

// pi/2 truncated to 256 fraction bits.
constexpr Fix kFixPiOver2 = {{0x76273644, 0x04177D4C, 0x14CF98E8, 0x52049C11, 0x01B839A2, 0x898CC517,
                              0x42D18469, 0x921FB544, 0x00000001}};

Fix FixOne() {
  Fix f;
  f.w[8] = 1;
  return f;
}

Fix FixMul(const Fix& a, const Fix& b) {  // truncated
  uint32_t prod[18] = {};
  for (int i = 0; i < 9; ++i) {
    uint64_t carry = 0;
    for (int j = 0; j < 9; ++j) {
      uint64_t t = static_cast<uint64_t>(a.w[i]) * b.w[j] + prod[i + j] + carry;
      prod[i + j] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    prod[i + 9] = static_cast<uint32_t>(carry);
  }
  Fix r;
  for (int k = 0; k < 9; ++k) r.w[k] = prod[k + 8];
  return r;
}

Fix FixSub(const Fix& a, const Fix& b) {  // a >= b
  Fix r;
  int64_t borrow = 0;
  for (int i = 0; i < 9; ++i) {
    int64_t t = static_cast<int64_t>(a.w[i]) - b.w[i] - borrow;
    borrow = t < 0 ? 1 : 0;
    r.w[i] = static_cast<uint32_t>(t + (borrow << 32));
  }
  return r;
}

Fix FixDiv(const Fix& a, uint32_t d) {  // truncated
  Fix r;
  uint64_t rem = 0;
  for (int i = 8; i >= 0; --i) {
    uint64_t cur = (rem << 32) | a.w[i];
    r.w[i] = static_cast<uint32_t>(cur / d);
    rem = cur % d;
  }
  return r;
}

bool FixBit(const Fix& a, int i) {
  return (a.w[i / 32] >> (i % 32)) & 1u;
}

// Nearest double, ties to even.
double FixToDouble(const Fix& a) {
  int top = 9 * 32 - 1;
  while (top >= 0 && !FixBit(a, top)) --top;
  if (top < 0) return 0.0;
  int low = top - 52;  // lowest bit kept
  uint64_t mant = 0;
  for (int i = top; i >= low; --i) mant = (mant << 1) | (i >= 0 && FixBit(a, i) ? 1u : 0u);
  if (low > 0) {
    bool half = FixBit(a, low - 1);
    bool sticky = false;
    for (int i = low - 2; i >= 0 && !sticky; --i) sticky = FixBit(a, i);
    if (half && (sticky || (mant & 1u))) ++mant;
  }
  return std::ldexp(static_cast<double>(mant), low - 256);
}

constexpr int kFixTerms = 28;  // z^29 / 59! < 2^-280 on |r| <= pi/4

}  // namespace

namespace FixedSine {

bool RoundsSafely(double hi, double lo) {
  double a = std::fabs(hi);
  if (!(a > 0) || !std::isfinite(a)) return false;
  double l = hi < 0 ? -lo : lo;  // lo in the direction of |hi|
  // Relative to the true value, which may exceed |hi| by half an ulp; twice the bound covers it.
  double err = a * (2 * kRelErrorBound);
  // The neighbours of a positive finite double are one step of its bit pattern away.
  uint64_t bits;
  std::memcpy(&bits, &a, sizeof bits);
  uint64_t aboveBits = bits + 1, belowBits = bits - 1;
  double above, below;
  std::memcpy(&above, &aboveBits, sizeof above);
  std::memcpy(&below, &belowBits, sizeof below);
  double up = above - a;
  double down = a - below;
  // Half gaps are powers of two, so these comparisons of rounded sums cannot mislead.
  return l + err < up / 2 && l - err > -down / 2;
}

bool SinDoubleDouble(int32_t n, double& hi, double& lo) {
  hi = lo = 0;
  if (n == 0) return true;
  uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  Reduced red = Reduce(m);

  // f as a double-double, adding the words from the smallest: all terms are positive, so the
  // rounding errors stay relative to the sum. Since |f| >= 2^-32, five words hold over 128 of
  // its bits; the rest is below 2^-128 of it.
  constexpr double kWordScale[5] = {0x1p-32, 0x1p-64, 0x1p-96, 0x1p-128, 0x1p-160};
  DD f = {0, 0};
  for (int i = 4; i >= 0; --i) f = AddDouble(f, static_cast<double>(red.frac[i]) * kWordScale[i]);
  DD r = Mul(f, kPiOver2);  // |r| <= pi/4
  DD z = Mul(r, r);

  DD y;
  bool useCos = (red.quadrant & 1) != 0;
  if (useCos) {
    y = Horner(kCosCoeff, z);
  } else {
    y = Mul(r, Horner(kSinCoeff, z));
    if (red.negative) y = {-y.hi, -y.lo};
  }
  bool flip = (red.quadrant >= 2) != (n < 0);
  if (flip) y = {-y.hi, -y.lo};
  hi = y.hi;
  lo = y.lo;
  return RoundsSafely(hi, lo);
}

double SinFixedPoint(int32_t n) {
  if (n == 0) return 0.0;
  uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  Reduced red = Reduce(m);

  Fix f;
  for (int i = 0; i < 8; ++i) f.w[7 - i] = red.frac[i];
  Fix r = FixMul(f, kFixPiOver2);
  Fix z = FixMul(r, r);
  const Fix one = FixOne();

  // Nested form: 1 - z/(2*3) (1 - z/(4*5) (...)); every partial value stays in (0, 1].
  bool useCos = (red.quadrant & 1) != 0;
  Fix s = one;
  for (uint32_t k = kFixTerms; k >= 1; --k) {
    uint32_t d = useCos ? (2 * k - 1) * (2 * k) : (2 * k) * (2 * k + 1);
    s = FixSub(one, FixDiv(FixMul(s, z), d));
  }
  if (!useCos) s = FixMul(r, s);

  double v = FixToDouble(s);
  bool negative = (!useCos && red.negative) != ((red.quadrant >= 2) != (n < 0));
  return negative ? -v : v;
}

double Sin(int32_t n) {
  double hi, lo;
  if (SinDoubleDouble(n, hi, lo)) return hi;
  return SinFixedPoint(n);
}

}  // namespace FixedSine

double CommonUtils::GetFixedDouble(int32_t seed) {
  double s = FixedSine::Sin(seed);
  double x = s * 10000.0;
  return x - std::floor(x);
}

int32_t CommonUtils::FixedSeed(const TimeTool::Date& date) {
  // Wraps like the 32-bit arithmetic it stands for, without signed overflow.
  uint32_t seed = 380u * static_cast<uint32_t>(date.Year) + 31u * static_cast<uint32_t>(date.Month) +
                  static_cast<uint32_t>(date.Day);
  return static_cast<int32_t>(seed);
}

double CommonUtils::GetFixedRandom(const TimeTool::Date& date) {
  return GetFixedDouble(FixedSeed(date));
}

void CommonUtils::WhenAllComplete(const std::vector<engine::TweenHandle>& tweens,
                                  std::function<void()> callback) {
  struct Wait {
    int left = 0;
    std::function<void()> callback;
  };
  auto wait = std::make_shared<Wait>();
  wait->callback = std::move(callback);
  std::vector<engine::TweenHandle> present;
  for (const auto& t : tweens)
    if (t.Valid()) present.push_back(t);
  wait->left = static_cast<int>(present.size());
  if (present.empty()) {
    if (wait->callback) wait->callback();
    return;
  }
  for (const auto& t : present) {
    NexmoorAPIExtension::OnCompleteAsObservable(t).Subscribe(nullptr, [wait] {
      if (--wait->left == 0 && wait->callback) wait->callback();
    });
  }
}

}  // namespace NexmoorFramework
