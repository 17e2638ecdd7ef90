// The FFT against a direct DFT evaluated in long double, forward and back, for every size the
// analysis and noise-reduction code use; and its Hamming window against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>

#include "dsp/Fft.h"

using tv::Fft;

namespace {

std::vector<std::complex<long double>> directDft(const std::vector<double>& re, const std::vector<double>& im, int sign) {
  const size_t n = re.size();
  std::vector<std::complex<long double>> out(n);
  const long double pi = 3.14159265358979323846264338327950288L;
  for (size_t k = 0; k < n; ++k) {
    std::complex<long double> s = 0;
    for (size_t j = 0; j < n; ++j) {
      const long double a = sign * 2 * pi * static_cast<long double>((j * k) % n) / static_cast<long double>(n);
      s += std::complex<long double>(re[j], im[j]) * std::complex<long double>(std::cos(a), std::sin(a));
    }
    out[k] = s;
  }
  return out;
}

}  // namespace

TEST(FftTest, MatchesDirectDftForwardAndInverse) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  for (size_t n : {2u, 4u, 8u, 16u, 64u, 256u, 1024u, 2048u}) {
    std::vector<double> re(n), im(n);
    for (size_t i = 0; i < n; ++i) re[i] = u(rng), im[i] = u(rng);
    // A full-scale impulse and a DC offset reach the first and last butterflies.
    re[0] += 1.0;
    const auto want = directDft(re, im, -1);
    Fft fft(n);
    ASSERT_EQ(fft.size(), n);
    std::vector<double> r = re, i = im;
    fft.forward(r.data(), i.data());
    for (size_t k = 0; k < n; ++k) {
      EXPECT_NEAR(r[k], static_cast<double>(want[k].real()), 1e-9) << "n=" << n << " k=" << k;
      EXPECT_NEAR(i[k], static_cast<double>(want[k].imag()), 1e-9) << "n=" << n << " k=" << k;
    }
    const auto back = directDft(r, i, +1);
    fft.inverse(r.data(), i.data());
    for (size_t k = 0; k < n; ++k) {
      EXPECT_NEAR(r[k], re[k], 1e-9);
      EXPECT_NEAR(i[k], im[k], 1e-9);
      EXPECT_NEAR(r[k], static_cast<double>(back[k].real() / n), 1e-9);
    }
  }
}

TEST(FftTest, HammingWindowAndTables) {
  Fft fft(8);
  // 0.54 − 0.46 cos(2πi/8): i = 0, 2, 4, 6 and 1 by hand.
  EXPECT_DOUBLE_EQ(fft.window()[0], 0.08);
  EXPECT_NEAR(fft.window()[2], 0.54, 1e-15);
  EXPECT_DOUBLE_EQ(fft.window()[4], 1.0);
  EXPECT_NEAR(fft.window()[6], 0.54, 1e-15);
  EXPECT_NEAR(fft.window()[1], 0.54 - 0.46 * 0.70710678118654752, 1e-15);
  EXPECT_NEAR(fft.sine(2), 1.0, 1e-15);
  EXPECT_NEAR(fft.cosine(4), -1.0, 1e-15);
}

TEST(FftTest, RefusesSizesThatAreNotPowersOfTwo) {
  for (size_t n : {0u, 1u, 3u, 12u, 1000u}) EXPECT_EQ(Fft(n).size(), 0u) << n;
  Fft bad(12);
  double re[12] = {1}, im[12] = {};
  bad.forward(re, im);  // does nothing, touches nothing
  EXPECT_EQ(re[0], 1.0);
}
