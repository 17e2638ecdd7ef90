// The polynomial atan2 and sincos of the stretcher against the C library, over whole circles, at
// the axes and octant edges, and at the magnitudes spectra reach.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "dsp/FastTrig.h"

using namespace tv;

namespace {
constexpr double kPi = 3.14159265358979323846;
// The difference of two angles, as the smallest turn between them.
double angleGap(double a, double b) { return std::fabs(std::remainder(a - b, 2 * kPi)); }
}  // namespace

TEST(FastTrig, Atan2MatchesTheLibrary) {
  // Axes, diagonals, the octant edges at tan(π/8), both signs, tiny and huge magnitudes.
  const double t8 = std::tan(kPi / 8);
  for (double m : {1e-300, 1e-9, 1.0, 524288.0, 1e12, 1e300})
    for (auto [x, y] : {std::pair{1.0, 0.0}, std::pair{0.0, 1.0}, std::pair{-1.0, 0.0}, std::pair{0.0, -1.0}, std::pair{1.0, 1.0},
                        std::pair{-1.0, 1.0}, std::pair{-1.0, -1.0}, std::pair{1.0, -1.0}, std::pair{1.0, t8}, std::pair{t8, 1.0},
                        std::pair{-t8, -1.0}, std::pair{1.0, std::nextafter(t8, 1.0)}, std::pair{3.0, -7.0}})
      EXPECT_LT(angleGap(fastAtan2(y * m, x * m), std::atan2(y * m, x * m)), 1e-7) << x << "," << y << " ×" << m;
  EXPECT_EQ(fastAtan2(0.0, 0.0), 0.0);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> d(-1e6, 1e6);
  for (int i = 0; i < 200000; ++i) {
    const double x = d(rng), y = d(rng);
    ASSERT_LT(angleGap(fastAtan2(y, x), std::atan2(y, x)), 1e-7) << x << "," << y;
  }
}

TEST(FastTrig, SinCosMatchTheLibrary) {
  std::vector<double> angles = {0.0, -0.0, kPi / 4, -kPi / 4, kPi / 2, kPi, -kPi, 3 * kPi / 2, 2 * kPi, 1e-12, 1000.5, -4 * kPi - 0.3};
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> d(-5000, 5000);
  for (int i = 0; i < 200000; ++i) angles.push_back(d(rng));
  for (double a : angles) {
    double s = 0, c = 0;
    fastSinCos(a, s, c);
    ASSERT_NEAR(s, std::sin(a), 1e-10) << a;
    ASSERT_NEAR(c, std::cos(a), 1e-10) << a;
  }
}
