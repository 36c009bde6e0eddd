/*
 * Tests the colour ramps without a window: colour conversion, the hue disk, the curve through the
 * nodes and the palettes made from it. The tests follow that path, from a node's x, y and z
 * through the spline to a point on the curve, then to hue, saturation and lightness, and at last
 * to a pixel in SidePalettes. The ramp object works on its CurrentSide, which has to be set before
 * a spline is prepared or a hue is read. The palettes are global and outlive each test, so tests
 * write what they depend on or compare with what they found.
 */
#include "picker/GammaRamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;
// Entry k of a palette holds the curve at t = k / LastEntry, for k from 1; entry 0 is the
// background.
constexpr int LastEntry = PaletteSize - 1;

struct TRgb {
  int r, g, b;
};

TRgb Channels(uint32_t pixel) {
  return {int(pixel >> 16 & 0xFF), int(pixel >> 8 & 0xFF), int(pixel & 0xFF)};
}

// Twice the HSL lightness of a pixel, in 0..510.
int LightnessSum(uint32_t pixel) {
  const TRgb c = Channels(pixel);
  return std::max({c.r, c.g, c.b}) + std::min({c.r, c.g, c.b});
}

// The factor copies one byte into all three channels, so 51 becomes 0x333333. The level must lie
// in 0 to 255, or it would carry into the next channel.
uint32_t Grey(int level) { return uint32_t(level) * 0x010101; }

// Distance of two hues on the hue circle.
double HueGap(double a, double b) {
  // Hues 0.95 and 0.05 differ by 0.9 directly but by 0.1 across zero. Both hues have to be in 0 to
  // 1.
  const double d = std::fabs(a - b);
  return std::min(d, 1 - d);
}

// Textbook HSL to RGB through chroma, h in turns, channels 0..1; its red is
// the channel of h + 1/3.
std::array<double, 3> TextbookHsl(double h, double s, double L) {
  const double C = (1 - std::fabs(2 * L - 1)) * s;
  // The outer fmod takes h = 1 back to sector 0. For h = 0.25, s = 1, L = 0.6 the sector is 1.5, C
  // is 0.8, X is 0.4 and m is 0.2, giving (0.6, 1, 0.2).
  const double sector = std::fmod(h * 6, 6);
  const double X = C * (1 - std::fabs(std::fmod(sector, 2) - 1));
  std::array<double, 3> rgb;
  switch (int(sector)) {
    case 0: rgb = {C, X, 0}; break;
    case 1: rgb = {X, C, 0}; break;
    case 2: rgb = {0, C, X}; break;
    case 3: rgb = {0, X, C}; break;
    case 4: rgb = {X, 0, C}; break;
    default: rgb = {C, 0, X}; break;
  }
  const double m = L - C / 2;
  return {rgb[0] + m, rgb[1] + m, rgb[2] + m};
}

TEST(HslToPixel, MatchesTextbookConversionWithBlueTakingTheLeadingChannel) {
  // Steps of 1/24 meet every sector boundary and the middle of every sector, where the formulas
  // change or two channels trade places.
  for (int hi = 0; hi < 24; ++hi)
    for (double s : {0.0, 0.3, 0.75, 1.0})
      for (double L : {0.0, 0.1, 0.4, 0.5, 0.6, 0.9, 1.0}) {
        const double h = hi / 24.0;
        const auto expected = TextbookHsl(h, s, L);
        const TRgb got = Channels(HslToPixel(h, s, L));
        SCOPED_TRACE(testing::Message() << "h=" << h << " s=" << s << " L=" << L);
        // Blue is compared with the textbook red, and red below with the textbook blue. Half a
        // level is the most that rounding to the nearest integer can be off; the 1e-9 covers
        // floating-point noise.
        EXPECT_NEAR(got.b, 255 * expected[0], 0.5 + 1e-9);
        EXPECT_NEAR(got.g, 255 * expected[1], 0.5 + 1e-9);
        EXPECT_NEAR(got.r, 255 * expected[2], 0.5 + 1e-9);
      }
}

TEST(HslToPixel, NamedColours) {
  struct Case {
    double h, s, L;
    uint32_t pixel;
  };
  const Case cases[] = {
      {0, 1, 0.5, 0x0000FF},          // blue at hue 0
      {1.0 / 3, 1, 0.5, 0x00FF00},    // green
      {2.0 / 3, 1, 0.5, 0xFF0000},    // red
      {0.5, 1, 0.5, 0xFFFF00},        // yellow opposite blue
      {0.25, 0, 0.5, 0x808080},       // 127.5 rounds to the even 128
      {0.9, 0, 0.2, Grey(51)},
      {0, 1, 0.25, 0x000080},         // dark blue: 127.5 rounds to 128
  };
  for (const Case& c : cases)
    EXPECT_EQ(HslToPixel(c.h, c.s, c.L), c.pixel) << c.h << " " << c.s << " " << c.L;
}

// At both ends the chroma is 0, so hue and saturation must drop out exactly, including at h = 1.
TEST(HslToPixel, LightnessEndsAreBlackAndWhiteWhateverHueAndSaturation) {
  for (double h : {0.0, 0.1, 1.0 / 6, 0.5, 2.0 / 3, 0.99, 1.0})
    for (double s : {0.0, 0.5, 1.0}) {
      EXPECT_EQ(HslToPixel(h, s, 0), 0u) << h << " " << s;
      EXPECT_EQ(HslToPixel(h, s, 1), 0xFFFFFFu) << h << " " << s;
    }
}

TEST(HueSatAt, HueGoesRoundTheDiskTurnedPerSide) {
  struct Case {
    int side;
    double x, y, h, s;
  };
  // Serves for y as well, the centre being at 82 in both directions.
  const double c = DiskCentre.x;
  const Case cases[] = {
      {0, c, c, 0.5, 0},            // the centre
      {0, c - 80, c, 0.5, 1},       // left
      {0, c, c - 40, 0.25, 0.5},    // above
      {0, c, c + 80, 0.75, 1},      // below
      {0, c + 80, c, 0, 1},         // right
      {0, c + 30, c - 40, std::atan2(40, 30) / (2 * Pi), 50.0 / 80},   // up and right
      {1, c, c, 0.5, 0},            // the centre keeps hue 0.5 under a turn
      {1, c - 80, c, 0.25, 1},      // the reverse disk is a quarter turn on
      {1, c, c - 80, 0, 1},
      {1, c + 80, c, 0.75, 1},
  };
  TGammaRamps ramps;
  for (const Case& k : cases) {
    // Chooses which side's turn HueSatAt applies: the left of the rim is hue 0.5 on side 0 and
    // 0.25 on side 1.
    ramps.CurrentSide = k.side;
    const THueSat hs = ramps.HueSatAt(k.x, k.y);
    SCOPED_TRACE(testing::Message() << "side " << k.side << " at " << k.x << "," << k.y);
    EXPECT_GE(hs.h, 0);
    EXPECT_LE(hs.h, 1);
    // Compared round the circle, since a hue of 0 may come out just below 1. The tolerance allows
    // for the turn being kept as a float.
    EXPECT_LT(HueGap(hs.h, k.h), 1e-6);
    EXPECT_NEAR(hs.s, k.s, 1e-12);
  }
}

TEST(HueSatAt, HueStaysInRangeAfterManyTurns) {
  TGammaRamps ramps;
  for (float turn : {-40.0f, -7.5f, 3.0f, 25.0f}) {
    ramps.HueTurn[0] = turn;
    for (double angle = 0; angle < 2 * Pi; angle += 0.3) {
      // The angle starts at the left of the disk, where an unturned disk has hue 0.5, and grows
      // downwards on the screen.
      const double x = DiskCentre.x - 50 * std::cos(angle);
      const double y = DiskCentre.y + 50 * std::sin(angle);
      const double h = ramps.HueSatAt(x, y).h;
      EXPECT_GE(h, 0);
      EXPECT_LE(h, 1);
      // fmod keeps the sign of its argument, so a negative result gets 1 added below. For turn 25
      // at angle 0 the sum is about -3.479, fmod leaves -0.479 and the hue is 0.521.
      const double expected = std::fmod((angle - turn) / (2 * Pi) + 0.5, 1.0);
      EXPECT_LT(HueGap(h, expected < 0 ? expected + 1 : expected), 1e-9) << turn << " " << angle;
    }
  }
}

TEST(InHueDisk, RimBelongsToTheDisk) {
  struct Case {
    double x, y, distance;
    bool inside;
  };
  // 48, 64 and 80 form a 3-4-5 triangle, which puts a slanting point exactly on the rim, where a
  // strict comparison would reject it.
  const Case cases[] = {
      {82, 82, 0, true},
      {162, 82, 80, true},
      {82 - 48, 82 + 64, 80, true},
      {163, 82, 81, false},
      {0, 0, std::hypot(82, 82), false},
  };
  for (const Case& c : cases) {
    const TDiskPosition p = InHueDisk(c.x, c.y);
    EXPECT_NEAR(p.Distance, c.distance, 1e-12) << c.x << "," << c.y;
    EXPECT_EQ(p.Inside, c.inside) << c.x << "," << c.y;
  }
}

TEST(DefaultRamps, NodesAreTheSmallCircleNearTheTopAndMirroredOnTheReverse) {
  // Eight points 45 degrees apart on a circle of radius 8 about (80, 24), starting at its left;
  // 74.343 is 80 - 8 cos 45°. Meanwhile z falls from 72 in steps of 20.
  const TVector expected[RampNodeCount] = {
      {72, 24, 72},           {74.343, 18.343, 52}, {80, 16, 32},  {85.657, 18.343, 12},
      {88, 24, -8},           {85.657, 29.657, -28}, {80, 32, -48}, {74.343, 29.657, -68},
  };
  for (int n = 0; n < RampNodeCount; ++n) {
    const TVector obverse = DefaultRampNode(0, n);
    const TVector reverse = DefaultRampNode(1, n);
    EXPECT_NEAR(obverse.x, expected[n].x, 5e-4) << n;
    EXPECT_NEAR(obverse.y, expected[n].y, 5e-4) << n;
    EXPECT_NEAR(obverse.z, expected[n].z, 5e-4) << n;
    EXPECT_EQ(reverse.x, obverse.y) << n;
    EXPECT_EQ(reverse.y, obverse.x) << n;
    EXPECT_EQ(reverse.z, obverse.z) << n;
  }
}

TEST(DefaultRamps, InitialTurnsAndFilterTaps) {
  const TGammaRamps ramps;
  EXPECT_EQ(ramps.HueTurn[0], 0.0f);
  EXPECT_EQ(ramps.HueTurn[1], 1.5707964f);
  // The middle tap is the square root of 3, and each further one is the last times sqrt(3) - 2,
  // about -0.268. This is the filter that turns samples into cubic B-spline coefficients, cut off
  // after four taps on either side.
  const double taps[9] = {0.0089283,  -0.0333210, 0.1243557,  -0.4641016, 1.7320508,
                          -0.4641016, 0.1243557,  -0.0333210, 0.0089283};
  for (int m = 0; m < 9; ++m) EXPECT_NEAR(ramps.SplineFilter[m], taps[m], 5e-8) << m - 4;
}

// A fixture whose nodes are set by each test on side 0.
class RampCurve : public testing::Test {
protected:
  // Sets CurrentSide before preparing the spline, which reads the nodes of that side. The array
  // reference makes the compiler insist on exactly RampNodeCount nodes.
  void SetNodes(const TVector (&nodes)[RampNodeCount]) {
    std::copy(std::begin(nodes), std::end(nodes), ramps.RampNodes[0]);
    ramps.CurrentSide = 0;
    ramps.PrepareRampSpline();
  }
  TGammaRamps ramps;
};

TEST_F(RampCurve, PassesThroughEveryNodeWithoutJumps) {
  const TVector irregular[RampNodeCount] = {
      {40, 60, 70},    {60, 40, 50},    {90, 30, 20},   {120, 60, 0},
      {130, 100, -10}, {100, 120, -30}, {70, 130, -50}, {50, 110, -70},
  };
  TVector defaults[RampNodeCount];
  for (int n = 0; n < RampNodeCount; ++n) defaults[n] = DefaultRampNode(0, n);
  const TVector(*nodeSets[])[RampNodeCount] = {&irregular, &defaults};
  for (const auto* nodes : nodeSets) {
    SetNodes(*nodes);
    for (int i = 0; i < RampNodeCount; ++i) {
      // Rounded to whole pixels, and the short filter leaves a fraction of
      // a pixel besides.
      const TVector P = ramps.RampPoint(i / 7.0);
      EXPECT_LE(std::fabs(P.x - (*nodes)[i].x), 1) << "node " << i;
      EXPECT_LE(std::fabs(P.y - (*nodes)[i].y), 1) << "node " << i;
      EXPECT_LE(std::fabs(P.z - (*nodes)[i].z), 1) << "node " << i;
    }
    TVector previous = ramps.RampPoint(0);
    // A hundred steps to each stretch between nodes move the curve by well under a pixel, so after
    // rounding two neighbouring points may differ by 1 at most. A larger difference means the
    // pieces do not join.
    for (int k = 1; k <= 700; ++k) {
      const TVector P = ramps.RampPoint(k / 700.0);
      EXPECT_LE(std::fabs(P.x - previous.x), 1) << "t " << k / 700.0;
      EXPECT_LE(std::fabs(P.y - previous.y), 1) << "t " << k / 700.0;
      EXPECT_LE(std::fabs(P.z - previous.z), 1) << "t " << k / 700.0;
      previous = P;
    }
  }
}

TEST_F(RampCurve, EvenlySpacedNodesOnALineGiveThatLineToItsEnds) {
  TVector line[RampNodeCount];
  for (int i = 0; i < RampNodeCount; ++i) line[i] = {20.0 + 14 * i, 100.0 - 8 * i, 70.0 - 20 * i};
  SetNodes(line);
  for (int k = 0; k <= 140; ++k) {
    // At u = 2.5 the line is at (55, 80, 20). Samples near 0 and 7 matter most, because there the
    // filter reaches past the nodes and a poor continuation would bend the curve.
    const double u = k / 20.0;   // node index along the line
    const TVector P = ramps.RampPoint(u / 7);
    EXPECT_LE(std::fabs(P.x - (20 + 14 * u)), 1) << u;
    EXPECT_LE(std::fabs(P.y - (100 - 8 * u)), 1) << u;
    EXPECT_LE(std::fabs(P.z - (70 - 20 * u)), 1) << u;
  }
}

TEST_F(RampCurve, OvershootIsPulledOntoTheRimAndCutToTheLightnessRange) {
  // A step from one side of the disk to the other, and from the darkest to
  // the lightest row, rings far past both limits.
  const double far = 82 + 55;   // 55 * sqrt 2 is just inside the rim
  const double near = 82 - 55;
  TVector step[RampNodeCount];
  for (int i = 0; i < RampNodeCount; ++i)
    step[i] = i < 4 ? TVector{near, near, -80} : TVector{far, far, 80};
  SetNodes(step);
  int onRim = 0;
  bool reachedBothEnds[2] = {false, false};
  for (int k = 0; k <= 1000; ++k) {
    const TVector P = ramps.RampPoint(k / 1000.0);
    const double d = InHueDisk(P.x, P.y).Distance;
    EXPECT_LE(d, 80 + 1e-9) << k;
    // All nodes lie on the diagonal through the centre. Pulling a point in along its radius keeps
    // x equal to y, while cutting the coordinates separately could also land off the rim.
    EXPECT_DOUBLE_EQ(P.x, P.y) << k;   // moved along its own radius
    if (std::fabs(d - 80) < 1e-9) ++onRim;
    EXPECT_LE(std::fabs(P.z), 80) << k;
    // The index is the sign of z: slot 0 records that -80 was reached and slot 1 that 80 was.
    reachedBothEnds[P.z > 0] |= std::fabs(P.z) == 80;
  }
  // Unless some points were really pulled in, the limits above would hold without having been
  // tested.
  EXPECT_GT(onRim, 0);
  EXPECT_TRUE(reachedBothEnds[0] && reachedBothEnds[1]);
}

TEST_F(RampCurve, LightSplineRedoesZAlone) {
  TVector nodes[RampNodeCount];
  for (int n = 0; n < RampNodeCount; ++n) nodes[n] = DefaultRampNode(0, n);
  SetNodes(nodes);
  TVector before[RampNodeCount];
  for (int i = 0; i < RampNodeCount; ++i) before[i] = ramps.RampPoint(i / 7.0);

  for (TVector& node : ramps.RampNodes[0]) {
    // A shift that only a full PrepareRampSpline would pick up; if x were redone as well, the
    // comparison with the earlier points would fail.
    node.x += 30;
    node.z = -node.z;
  }
  ramps.PrepareLightSpline();
  for (int i = 0; i < RampNodeCount; ++i) {
    const TVector P = ramps.RampPoint(i / 7.0);
    EXPECT_EQ(P.x, before[i].x) << i;
    EXPECT_EQ(P.y, before[i].y) << i;
    EXPECT_LE(std::fabs(P.z - ramps.RampNodes[0][i].z), 1) << i;
  }
}

// Palettes are global: each test sets what it reads.
class SidePalette : public testing::Test {
protected:
  // Puts the nodes of a side on one point but leaves the default z, so that lightness alone
  // varies. The palette does not change until BuildSidePalette is called.
  void SetAllNodes(int side, double x, double y) {
    for (int n = 0; n < RampNodeCount; ++n) {
      ramps.RampNodes[side][n] = DefaultRampNode(side, n);
      ramps.RampNodes[side][n].x = x;
      ramps.RampNodes[side][n].y = y;
    }
  }
  TGammaRamps ramps;
};

TEST_F(SidePalette, NodesAtTheCentreGiveAGreyRampFromDarkToLight) {
  const uint32_t background = 0x123456;
  const uint32_t otherSideEntry = 0xABCDEF;
  // These two values are markers: building side 1 must leave its own background and the other
  // side's entries alone.
  SidePalettes[1][0] = background;
  SidePalettes[0][300] = otherSideEntry;
  SetAllNodes(1, DiskCentre.x, DiskCentre.y);
  // Starts on the other side, so the check below shows that BuildSidePalette makes its argument
  // the current side.
  ramps.CurrentSide = 0;
  ramps.BuildSidePalette(1);

  EXPECT_EQ(ramps.CurrentSide, 1);
  EXPECT_EQ(SidePalettes[1][0], background);
  EXPECT_EQ(SidePalettes[0][300], otherSideEntry);
  // The end nodes are at z = 72 and z = -68, lightness (82 - z) / 163.
  EXPECT_EQ(SidePalettes[1][1], Grey(std::lrint(255 * 10 / 163.0)));
  // 150 / 163 of 255 is 234.7, so the last entry is grey 235; the first, at 10 / 163, is grey 16.
  EXPECT_EQ(SidePalettes[1][LastEntry], Grey(std::lrint(255 * 150 / 163.0)));
  for (int k = 1; k <= LastEntry; ++k) {
    const TRgb c = Channels(SidePalettes[1][k]);
    // Saturation is the distance from the centre, which is 0 here, so hue must not tint any entry.
    EXPECT_TRUE(c.r == c.g && c.g == c.b) << k;
    if (k > 1) {
      EXPECT_GE(c.r, Channels(SidePalettes[1][k - 1]).r) << k;
    }
  }
}

TEST_F(SidePalette, LastEntryIsTheEndOfTheCurve) {
  // A steep last segment, so that stopping short of t = 1 shows.
  SetAllNodes(0, DiskCentre.x, DiskCentre.y);
  // z = -70 gives lightness 152 / 163, which is grey 238, while the node before it is at 82 / 163,
  // grey 128. Even a slightly early stop would miss the expected value.
  for (int n = 0; n < RampNodeCount; ++n) ramps.RampNodes[0][n].z = n < 7 ? 0 : -70;
  ramps.BuildSidePalette(0);
  EXPECT_EQ(SidePalettes[0][LastEntry], Grey(std::lrint(255 * 152 / 163.0)));
}

TEST_F(SidePalette, NodesAtOnePointGiveOneHueAndSaturation) {
  SetAllNodes(0, 120, 50);
  ramps.BuildSidePalette(0);
  const TVector first = ramps.RampPoint(0);
  for (int k = 1; k <= LastEntry; ++k) {
    const TVector P = ramps.RampPoint(k / double(LastEntry));
    EXPECT_EQ(P.x, first.x) << k;
    EXPECT_EQ(P.y, first.y) << k;
  }
  // A saturated hue: the channels keep their order all along the ramp.
  for (int k = 2; k <= LastEntry; ++k) {
    const TRgb a = Channels(SidePalettes[0][k - 1]), b = Channels(SidePalettes[0][k]);
    // With hue and saturation fixed, no channel falls as lightness rises, so this holds for every
    // pair of neighbours, whatever the hue.
    EXPECT_GE(b.r, a.r) << k;
    EXPECT_GE(b.g, a.g) << k;
    EXPECT_GE(b.b, a.b) << k;
  }
  const TRgb dark = Channels(SidePalettes[0][1]);
  // Rules out a grey ramp, which would pass the ordering checks too.
  EXPECT_FALSE(dark.r == dark.g && dark.g == dark.b);
}

TEST_F(SidePalette, DefaultRampsRunDarkToLightAndTheReverseMirrorsTheObverse) {
  ramps.SetDefaultRamps();
  for (int side = 0; side < SideCount; ++side) {
    // Earlier tests may have left other colours in entry 0, so this also shows that
    // SetDefaultRamps puts the background back.
    EXPECT_EQ(SidePalettes[side][0], DefaultBackground);
    // The limits are doubled like the sum itself. The ends of the default ramps are near levels 16
    // and 235, well beyond 40 and 215.
    EXPECT_LT(LightnessSum(SidePalettes[side][1]), 2 * 40) << side;
    EXPECT_GT(LightnessSum(SidePalettes[side][LastEntry]), 2 * 215) << side;
    for (int k = 2; k <= LastEntry; ++k)
      EXPECT_GE(LightnessSum(SidePalettes[side][k]) + 2, LightnessSum(SidePalettes[side][k - 1]))
          << side << " " << k;
  }
  // Same lightness; hue and saturation at the point mirrored in the diagonal
  // under a disk turned a quarter more, which gives hue 0.5 - h.
  TGammaRamps obverse = ramps, reverse = ramps;
  // Two objects are used because a prepared spline belongs to one side at a time; each copy then
  // keeps its own curve for the comparison point by point.
  obverse.CurrentSide = 0;
  obverse.PrepareRampSpline();
  reverse.CurrentSide = 1;
  reverse.PrepareRampSpline();
  for (int k = 1; k <= LastEntry; ++k) {
    const double t = k / double(LastEntry);
    const TVector p = obverse.RampPoint(t), q = reverse.RampPoint(t);
    ASSERT_EQ(q.x, p.y);
    ASSERT_EQ(q.y, p.x);
    ASSERT_EQ(q.z, p.z);
    const THueSat a = obverse.HueSatAt(p.x, p.y), b = reverse.HueSatAt(q.x, q.y);
    EXPECT_NEAR(b.s, a.s, 1e-12) << k;
    // 1.5 - h is 0.5 - h with a whole turn added, which keeps fmod's argument positive: h = 0.9
    // gives 0.6.
    EXPECT_LT(HueGap(b.h, std::fmod(1.5 - a.h, 1.0)), 1e-6) << k;
    EXPECT_LE(std::abs(LightnessSum(SidePalettes[1][k]) - LightnessSum(SidePalettes[0][k])), 2) << k;
  }
}

TEST(Background, IsSetOnBothSidesAndLeavesTheRamps) {
  // Whatever earlier tests left in entry 7 will do, as the check is that the value does not
  // change.
  const uint32_t ramp0 = SidePalettes[0][7], ramp1 = SidePalettes[1][7];
  TGammaRamps::SetBackground(0x00FFFFFF);
  EXPECT_EQ(SidePalettes[0][0], 0x00FFFFFFu);
  EXPECT_EQ(SidePalettes[1][0], 0x00FFFFFFu);
  EXPECT_EQ(SidePalettes[0][7], ramp0);
  EXPECT_EQ(SidePalettes[1][7], ramp1);
}

}  // namespace
