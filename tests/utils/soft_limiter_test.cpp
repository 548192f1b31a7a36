/*
 * Checks a limiter built from a threshold and a softness in decibels. It tests the knee values
 * derived from those two settings and the piecewise curve: the signal passes unchanged below the
 * knee, bends inside it and is held at the threshold beyond it. Changing one setting later must
 * leave the limiter bit-identical to one built with the final settings. The buffer form and the
 * two-lane SSE form must each give exactly what the scalar process gives for every sample.
 */
#include "utils/soft_limiter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zarvo {
namespace {

// 10^(6/20) ≈ 1.9953 in linear amplitude, which is what a 6 dB threshold becomes.
const double kCeiling = std::pow(10.0, 6.0 / 20.0); // 6 dB

// The expected numbers fit softness = 1 − 10^(−dB/20) (0.4988 for 6 dB) and kneeStart =
// threshold·(1 − softness) ≈ 1.0. They also fit kneeEnd = 2·threshold − kneeStart ≈ 2.9905 and
// curve = −1/(4·(threshold − kneeStart)) ≈ −0.2512.
TEST(SoftLimiter, ModelSettings)
{
  const SoftLimiter limiter(6.0, 6.0);
  EXPECT_DOUBLE_EQ(limiter.threshold(), kCeiling);
  EXPECT_DOUBLE_EQ(limiter.softness(), 0.49881276637272776);
  EXPECT_NEAR(limiter.kneeStart(), 1.0, 1e-12);
  EXPECT_DOUBLE_EQ(limiter.kneeEnd(), 2.9905246299377595);
  EXPECT_DOUBLE_EQ(limiter.curve(), -0.25119005938431127);
}

TEST(SoftLimiter, Values)
{
  struct Case
  {
    const char* name;
    double softnessDb;
    double in;
    double out;
  };
  // Inside the knee the output is threshold + curve·(kneeEnd − x)²: for x = 2, kneeEnd − x =
  // 0.9905 and the result is about 1.7488.
  const double knee = kCeiling - 0.25119005938431127 * 0.9905246299377595 * 0.9905246299377595;
  const Case cases[] = {
    {"below the knee passes", 6.0, 0.9, 0.9},
    {"negative below the knee passes", 6.0, -0.5, -0.5},
    {"inside the knee bends", 6.0, 2.0, knee},
    {"inside the knee, negative", 6.0, -2.0, -knee},
    {"beyond the knee holds the ceiling", 6.0, 3.0, kCeiling},
    {"far beyond, negative", 6.0, -5.0, -kCeiling},
    {"hard clip passes below the ceiling", 0.0, 1.9, 1.9},
    {"hard clip clips", 0.0, 2.5, kCeiling},
    {"hard clip clips negative", 0.0, -2.5, -kCeiling},
  };
  for (const Case& c : cases)
  {
    const SoftLimiter limiter(6.0, c.softnessDb);
    EXPECT_NEAR(limiter.process(c.in), c.out, 1e-12) << c.name;
  }
}

// Finite differences with a 1e-6 step show slope 1 entering the knee and slope 0 at its end, so
// the bend joins the straight part and the flat ceiling without a corner.
TEST(SoftLimiter, KneeIsSmoothAndZerosKeepTheirSign)
{
  const SoftLimiter limiter(6.0, 6.0);
  const double k = limiter.kneeStart(), b = limiter.kneeEnd(), e = 1e-6;
  EXPECT_NEAR((limiter.process(k + e) - limiter.process(k)) / e, 1.0, 1e-5);
  EXPECT_NEAR((limiter.process(b) - limiter.process(b - e)) / e, 0.0, 1e-5);
  EXPECT_TRUE(std::signbit(limiter.process(-0.0)));
  EXPECT_FALSE(std::signbit(limiter.process(0.0)));

  // Two channels of three samples: values below the knee come back exactly, and ±9 land exactly on
  // ±ceiling, hence EXPECT_EQ rather than a tolerance.
  double left[3] = {0.5, 2.0, 9.0}, right[3] = {-9.0, -0.5, 0.75};
  double* channels[2] = {left, right};
  AudioBuffer block(channels, 2, 3);
  limiter.processBuffer(block);
  EXPECT_EQ(left[0], 0.5);
  EXPECT_EQ(left[2], kCeiling);
  EXPECT_EQ(right[0], -kCeiling);
  EXPECT_EQ(right[2], 0.75);
}

// A new threshold keeps the knee's share of it; a new softness keeps the ceiling. Either way K, a
// and b follow, and the limiter then works exactly as one built with the final settings.
TEST(SoftLimiter, ChangingOneSettingRecomputesTheKnee)
{
  enum class Set
  {
    Threshold,
    Softness
  };
  struct Probe
  {
    double in, out;
  };
  struct Knee
  {
    double threshold, softness, start, curve, end;
  };
  struct Case
  {
    const char* name;
    double thresholdDb, softnessDb; // at construction
    Set set;
    double dB;
    Knee knee;
    Probe probes[3];
  };
  // clang-format off
  const Case cases[] = {
    {"threshold down to 0 dB", 6.0, 6.0, Set::Threshold, 0.0,
     {1.0, 0.49881276637272776, 0.50118723362727224, -0.50119005938431127, 1.4988127663727278},
     {{0.5, 0.5}, {-1.2, -0.95524920603144559}, {3.0, 1.0}}},
    {"threshold up to 12 dB", 6.0, 6.0, Set::Threshold, 12.0,
     {3.9810717055349722, 0.49881276637272776, 1.9952623149688793, -0.12589325097749321, 5.9668810961010648},
     {{1.9, 1.9}, {5.0, 3.8633792600214711}, {-10.0, -3.9810717055349722}}},
    {"softness 0 dB is a hard clip", 6.0, 6.0, Set::Softness, 0.0,
     {1.9952623149688795, 0.0, 1.9952623149688795, 0.0, 0.0},
     {{1.9, 1.9}, {2.5, 1.9952623149688795}, {-2.5, -1.9952623149688795}}},
    {"softness back from a hard clip", 6.0, 0.0, Set::Softness, 6.0,
     {1.9952623149688795, 0.49881276637272776, 1.0, -0.25119005938431127, 2.990524629937759},
     {{0.9, 0.9}, {2.0, 1.7488099406156887}, {3.0, 1.9952623149688795}}},
    {"softness 12 dB widens the knee", 6.0, 6.0, Set::Softness, 12.0,
     {1.9952623149688795, 0.74881135684904199, 0.50118723362727224, -0.16732760161926538, 3.4893373963104866},
     {{0.45, 0.45}, {0.6, 0.59836621952267266}, {-2.0, -1.624108631370675}}},
  };
  // clang-format on
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    SoftLimiter limiter(c.thresholdDb, c.softnessDb);
    if (c.set == Set::Threshold)
      limiter.setThreshold(c.dB);
    else
      limiter.setSoftness(c.dB);
    EXPECT_NEAR(limiter.threshold(), c.knee.threshold, 1e-12);
    EXPECT_NEAR(limiter.softness(), c.knee.softness, 1e-12);
    EXPECT_NEAR(limiter.kneeStart(), c.knee.start, 1e-12);
    EXPECT_NEAR(limiter.curve(), c.knee.curve, 1e-12);
    EXPECT_NEAR(limiter.kneeEnd(), c.knee.end, 1e-12);
    for (const Probe& p : c.probes)
      EXPECT_NEAR(limiter.process(p.in), p.out, 1e-12) << p.in;

    const SoftLimiter built(c.set == Set::Threshold ? c.dB : c.thresholdDb,
                            c.set == Set::Softness ? c.dB : c.softnessDb);
    // Steps of 1/64 are exact in binary, so both limiters see identical inputs. Comparing the bits
    // catches even last-place differences and a flipped zero sign.
    for (double x = -8.0; x <= 8.0; x += 1.0 / 64.0)
      ASSERT_EQ(std::bit_cast<uint64_t>(limiter.process(x)), std::bit_cast<uint64_t>(built.process(x))) << x;
  }
}

// The model limits both channels at once; each must come out exactly as it does alone, signed
// zeros, the knee's edges, infinities and NaN included.
TEST(SoftLimiter, ChannelPairGivesEachSampleAsAloneBitForBit)
{
  const double inf = std::numeric_limits<double>::infinity();
  // The inputs cover the knee's edges (1.0, the next double above it, kneeEnd), huge values, both
  // infinities, NaN and a subnormal.
  const double inputs[] = {0.0,   -0.0, 0.5,
                           0.9,   1.0,  std::nextafter(1.0, 2.0),
                           1.7,   -2.0, 2.9905246299377595,
                           -3.0,  5.0,  1e300,
                           -inf,  inf,  std::numeric_limits<double>::quiet_NaN(),
                           4e-320};
  for (const double softnessDb : {6.0, 0.0})
  {
    const SoftLimiter limiter(6.0, softnessDb);
    for (const double a : inputs)
      for (const double b : {-a, 0.25})
      {
        double pair[2];
        // _mm_set_pd(b, a) puts a in the low lane, so pair[0] is a's result and pair[1] is b's.
        _mm_storeu_pd(pair, limiter.process(_mm_set_pd(b, a)));
        EXPECT_EQ(std::bit_cast<uint64_t>(pair[0]), std::bit_cast<uint64_t>(limiter.process(a))) << a;
        EXPECT_EQ(std::bit_cast<uint64_t>(pair[1]), std::bit_cast<uint64_t>(limiter.process(b))) << b;
      }
  }
}

} // namespace
} // namespace zarvo
