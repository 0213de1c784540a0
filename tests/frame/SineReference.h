#pragma once
// A slow, independent sine of 32-bit integers for checking the game's own: pi comes from
// Machin's formula, the argument is reduced by subtracting k * pi/2, and the series runs in
// 448-bit fixed point. Nothing here shares code or constants with the code under test.
#include <array>
#include <cmath>
#include <cstdint>

namespace sineref {

// Unsigned fixed point: one integer word above kFrac fraction words, little-endian.
constexpr int kFrac = 14;
constexpr int kWords = kFrac + 1;
constexpr int kFracBits = 32 * kFrac;

struct Big {
  std::array<uint32_t, kWords> w{};

  static Big Int(uint32_t v) {
    Big b;
    b.w[kFrac] = v;
    return b;
  }
  bool IsZero() const {
    for (uint32_t x : w)
      if (x) return false;
    return true;
  }
  bool Bit(int i) const { return (w[i / 32] >> (i % 32)) & 1u; }
  void SetBit(int i) { w[i / 32] |= 1u << (i % 32); }
};

inline int Compare(const Big& a, const Big& b) {
  for (int i = kWords - 1; i >= 0; --i)
    if (a.w[i] != b.w[i]) return a.w[i] < b.w[i] ? -1 : 1;
  return 0;
}

inline Big Add(const Big& a, const Big& b) {
  Big r;
  uint64_t c = 0;
  for (int i = 0; i < kWords; ++i) {
    uint64_t t = uint64_t{a.w[i]} + b.w[i] + c;
    r.w[i] = static_cast<uint32_t>(t);
    c = t >> 32;
  }
  return r;
}

inline Big Sub(const Big& a, const Big& b) {  // needs a >= b
  Big r;
  uint64_t borrow = 0;
  for (int i = 0; i < kWords; ++i) {
    uint64_t t = uint64_t{a.w[i]} - b.w[i] - borrow;
    r.w[i] = static_cast<uint32_t>(t);
    borrow = (t >> 63) & 1u;
  }
  return r;
}

inline Big MulSmall(const Big& a, uint32_t m) {
  Big r;
  uint64_t c = 0;
  for (int i = 0; i < kWords; ++i) {
    uint64_t t = uint64_t{a.w[i]} * m + c;
    r.w[i] = static_cast<uint32_t>(t);
    c = t >> 32;
  }
  return r;
}

inline Big DivSmall(const Big& a, uint32_t d) {
  Big r;
  uint64_t rem = 0;
  for (int i = kWords - 1; i >= 0; --i) {
    uint64_t cur = (rem << 32) | a.w[i];
    r.w[i] = static_cast<uint32_t>(cur / d);
    rem = cur % d;
  }
  return r;
}

inline Big Mul(const Big& a, const Big& b) {
  std::array<uint32_t, 2 * kWords> p{};
  for (int i = 0; i < kWords; ++i) {
    uint64_t c = 0;
    for (int j = 0; j < kWords; ++j) {
      uint64_t t = uint64_t{a.w[i]} * b.w[j] + p[i + j] + c;
      p[i + j] = static_cast<uint32_t>(t);
      c = t >> 32;
    }
    p[i + kWords] = static_cast<uint32_t>(c);
  }
  Big r;
  for (int i = 0; i < kWords; ++i) r.w[i] = p[i + kFrac];
  return r;
}

// atan(1/x) = sum (-1)^k / ((2k+1) x^(2k+1)).
inline Big AtanInv(uint32_t x) {
  Big pos, neg;
  Big power = DivSmall(Big::Int(1), x);
  for (uint32_t k = 0; !power.IsZero(); ++k) {
    Big term = DivSmall(power, 2 * k + 1);
    if (k % 2 == 0)
      pos = Add(pos, term);
    else
      neg = Add(neg, term);
    power = DivSmall(power, x * x);
  }
  return Sub(pos, neg);
}

inline const Big& HalfPi() {
  static const Big halfPi = [] {
    Big pi = Sub(MulSmall(AtanInv(5), 16), MulSmall(AtanInv(239), 4));
    return DivSmall(pi, 2);
  }();
  return halfPi;
}

// |x| as a fixed-point number (exact for every double at or above 2^-300).
inline Big FromDouble(double x) {
  Big b;
  int e;
  double f = std::frexp(std::fabs(x), &e);  // |x| = f * 2^e, f in [0.5, 1)
  uint64_t mant = static_cast<uint64_t>(std::ldexp(f, 53));
  int low = e - 53 + kFracBits;  // bit position of the mantissa's last bit
  for (int i = 0; i < 53; ++i)
    if ((mant >> i) & 1u) b.SetBit(low + i);
  return b;
}

inline double ToDoubleApprox(const Big& b) {
  double v = 0;
  for (int i = kWords - 1; i >= 0; --i) v += std::ldexp(static_cast<double>(b.w[i]), 32 * (i - kFrac));
  return v;
}

struct Value {
  Big magnitude;
  bool negative = false;
};

// sin(n), good to some 2^-400 absolute (pi/2 to 2^-436, times k below 2^31).
inline Value Sin(int32_t n) {
  Value out;
  if (n == 0) return out;
  uint32_t m = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
  // Any k near m / (pi/2) will do: the series below converge for every |r| < 1.
  uint32_t k = static_cast<uint32_t>(std::llround(m / 1.5707963267948966));
  Big kh = MulSmall(HalfPi(), k);
  Big mm = Big::Int(m);
  bool rNegative = Compare(mm, kh) < 0;
  Big r = rNegative ? Sub(kh, mm) : Sub(mm, kh);
  Big r2 = Mul(r, r);

  bool useCos = (k & 1u) != 0;
  Big term = useCos ? Big::Int(1) : r;
  Big pos, neg;
  for (uint32_t j = useCos ? 0 : 1, i = 0; !term.IsZero(); j += 2, ++i) {
    if (i % 2 == 0)
      pos = Add(pos, term);
    else
      neg = Add(neg, term);
    term = DivSmall(DivSmall(Mul(term, r2), j + 1), j + 2);
  }
  out.magnitude = Sub(pos, neg);
  bool negative = ((k & 3u) >= 2) != (n < 0);
  if (!useCos && rNegative) negative = !negative;
  out.negative = negative;
  return out;
}

struct Rounded {
  double value = 0;
  bool ambiguous = false;  // too near a rounding boundary for this precision to tell
};

// The nearest double (ties to even) of a reference value.
inline Rounded Round(const Value& v) {
  Rounded out;
  int top = 32 * kWords - 1;
  while (top >= 0 && !v.magnitude.Bit(top)) --top;
  if (top < 0) return out;
  int low = top - 52;
  uint64_t mant = 0;
  for (int i = top; i >= low; --i) mant = (mant << 1) | (v.magnitude.Bit(i) ? 1u : 0u);
  // What lies below the kept bits, against half of the last kept bit.
  Big rest;
  for (int i = low - 1; i >= 0; --i)
    if (v.magnitude.Bit(i)) rest.SetBit(i);
  Big half;
  half.SetBit(low - 1);
  int cmp = Compare(rest, half);
  Big gap = cmp >= 0 ? Sub(rest, half) : Sub(half, rest);
  // The reference is good to about 2^-400; demand a clear margin above that.
  Big margin;
  margin.SetBit(kFracBits - 380);
  out.ambiguous = Compare(gap, margin) < 0;
  if (cmp > 0 || (cmp == 0 && (mant & 1u))) ++mant;
  double mag = std::ldexp(static_cast<double>(mant), low - kFracBits);
  out.value = v.negative ? -mag : mag;
  return out;
}

// Signed sum of fixed-point magnitudes.
inline Value AddSigned(const Value& a, const Value& b) {
  if (a.negative == b.negative) return {Add(a.magnitude, b.magnitude), a.negative};
  if (Compare(a.magnitude, b.magnitude) >= 0) return {Sub(a.magnitude, b.magnitude), a.negative};
  return {Sub(b.magnitude, a.magnitude), b.negative};
}

// (reference - (hi + lo)) as a double, for measuring how far a double-double is off.
inline double Minus(const Value& v, double hi, double lo) {
  Value d = AddSigned(v, {FromDouble(hi), !(hi < 0)});
  d = AddSigned(d, {FromDouble(lo), !(lo < 0)});
  double mag = ToDoubleApprox(d.magnitude);
  return d.negative ? -mag : mag;
}

}  // namespace sineref
