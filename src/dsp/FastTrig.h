// atan2 and sincos for inner loops over spectra: short polynomials after exact argument reduction,
// with no library calls, so loops over bins can be vectorised. Errors stay below 1e-7 radians
// (atan2) and 1e-10 (sin, cos): far below anything audible in a phase, where the C library's
// calls cost several times as much.
#pragma once
#include <cmath>

namespace tv {

// The angle of (x, y) in −π … π; 0 for (0, 0).
inline double fastAtan2(double y, double x) {
  constexpr double kPi = 3.14159265358979323846, kTanPi8 = 0.41421356237309504880;
  const double ax = std::fabs(x), ay = std::fabs(y);
  const double hi = ax > ay ? ax : ay, lo = ax > ay ? ay : ax;
  double a = hi > 0 ? lo / hi : 0.0;  // 0 … 1
  double base = 0;
  if (a > kTanPi8) {  // atan(a) = π/4 + atan((a − 1) / (a + 1)), the latter within ±tan(π/8)
    a = (a - 1) / (a + 1);
    base = kPi / 4;
  }
  // Taylor series of atan to a^15: the first term left out is below 0.4143^17 / 17 < 2e-8.
  const double s = a * a;
  double t = a * (1 + s * (-1.0 / 3 + s * (1.0 / 5 + s * (-1.0 / 7 + s * (1.0 / 9 + s * (-1.0 / 11 + s * (1.0 / 13 - s / 15)))))));
  t += base;
  if (ay > ax) t = kPi / 2 - t;
  if (x < 0) t = kPi - t;
  return y < 0 ? -t : t;
}

// sin and cos of any finite angle of moderate size (|a| up to about 1e6).
inline void fastSinCos(double a, double& sine, double& cosine) {
  constexpr double kHalfPi = 1.57079632679489661923;
  // a = q × π/2 + r, r within ±π/4; π/2 split in two parts so that q × π/2 is exact enough.
  constexpr double kHalfPiHi = 1.5707963267341256141, kHalfPiLo = 6.07710050650619224932e-11;
  const double t = a / kHalfPi;
  const double q = static_cast<double>(static_cast<long long>(t < 0 ? t - 0.5 : t + 0.5));  // no library call
  const double r = (a - q * kHalfPiHi) - q * kHalfPiLo;
  const double r2 = r * r;
  // Taylor series to r^13 and r^14: the first terms left out are below (π/4)^15 / 15! < 2e-14.
  const double s = r * (1 + r2 * (-1.0 / 6 + r2 * (1.0 / 120 + r2 * (-1.0 / 5040 + r2 * (1.0 / 362880 + r2 * (-1.0 / 39916800 + r2 / 6227020800.0))))));
  const double c = 1 + r2 * (-0.5 + r2 * (1.0 / 24 + r2 * (-1.0 / 720 + r2 * (1.0 / 40320 + r2 * (-1.0 / 3628800 + r2 * (1.0 / 479001600 - r2 / 87178291200.0))))));
  const long quadrant = static_cast<long long>(q) & 3;
  switch (quadrant) {
    case 0: sine = s, cosine = c; break;
    case 1: sine = c, cosine = -s; break;
    case 2: sine = -s, cosine = -c; break;
    default: sine = -c, cosine = s; break;
  }
}

}  // namespace tv
