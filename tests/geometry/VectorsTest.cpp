/*
 * Checks the vector helpers on small inputs whose answers can be worked out by hand. Lengths,
 * products and normalising are compared with those answers, while a frame built around a direction
 * is judged by its geometry or by equality with the fallback handed in. One table of
 * number-to-text cases serves two tests, the second under a locale with a decimal comma, so both
 * must give the same characters.
 */
#include "Vectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "CommaLocale.h"

TEST(Vectors, NormalizeRefusesTinyVectorsAndScalesOthers) {
  struct Case {
    TVector in;
    bool ok;
    TVector out;
  };
  const Case cases[] = {
      {{0, 0, 0}, false, {0, 0, 0}},
      {{1e-16, 0, 0}, false, {1e-16, 0, 0}},
      {{3, 0, 4}, true, {0.6, 0, 0.8}},
      {{0, -2, 0}, true, {0, -1, 0}},
  };
  for (const Case& c : cases) {
    TVector a = c.in;
    EXPECT_EQ(Normalize(a), c.ok);
    EXPECT_DOUBLE_EQ(a.x, c.out.x);
    EXPECT_DOUBLE_EQ(a.y, c.out.y);
    EXPECT_DOUBLE_EQ(a.z, c.out.z);
  }
}

TEST(Vectors, CrossProductMayWriteIntoAnOperand) {
  TVector a{1, 2, 3};
  const TVector b{4, 5, 6};
  // The product is (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3). Storing x before y is worked
  // out would give y = 3*4 + 3*6 = 30.
  CrossProduct(a, b, a);
  EXPECT_DOUBLE_EQ(a.x, -3);
  EXPECT_DOUBLE_EQ(a.y, 6);
  EXPECT_DOUBLE_EQ(a.z, -3);
  TVector c{4, 5, 6};
  const TVector d{1, 2, 3};
  CrossProduct(d, c, c);
  EXPECT_DOUBLE_EQ(c.x, -3);
  EXPECT_DOUBLE_EQ(c.y, 6);
  EXPECT_DOUBLE_EQ(c.z, -3);
}

TEST(Vectors, Measures) {
  const TVector a{1, 2, 2}, b{4, 6, 2}, c{0, 1, 1};
  EXPECT_DOUBLE_EQ(Norm(a), 3);
  EXPECT_DOUBLE_EQ(SquaredNorm(a), 9);
  EXPECT_DOUBLE_EQ(PlanarNorm(b), std::sqrt(52.0));
  EXPECT_DOUBLE_EQ(Distance(a, b), 5);
  EXPECT_DOUBLE_EQ(SquaredDistance(a, b), 25);
  EXPECT_DOUBLE_EQ(DotProduct(a, b), 20);
  // (b - a) is (3, 4, 0), and its product with c is 4; taking the difference the other way round
  // would give -4.
  EXPECT_DOUBLE_EQ(DotOfDifference(b, a, c), 4);
}

struct FixedTextCase {
  int n;
  double x;
  const char* text;
};

const FixedTextCase FixedTextCases[] = {
    {4, 3, "3.00"},       {4, -1.5, "-1.5"},     {4, 2.345678, "2.34"},
    {4, 12345.6, "1234"}, {4, 0, "0.00"},        {4, 1e-20, "0.00"},
    {4, 123456789.0, "1.23"}, {4, -0.25, "-0.2"}, {4, 2.999999, "3.00"},
    {10, 0.5, "0.50000000"}, {2, 7, "7."},
};

// The frame and its direction are orthonormal and right-handed, X lies
// flat, and a direction too near the vertical, or no number at all, takes
// the frame given for it.
TEST(Vectors, FrameAroundADirection) {
  constexpr double Limit = 1e-6;
  const TFrame vertical = {{1, 0, 0}, {0, -1, 0}};
  struct Case {
    const char* direction;
    TVector d;
    bool ownFrame;
  };
  // A unit direction gets its own frame when its horizontal length exceeds Limit: 2e-6 does,
  // exactly 1e-6 does not. Comparisons with NaN are false, so the check must be written so that a
  // false result leads to the fallback.
  const Case cases[] = {
      {"horizontal", {0.6, 0.8, 0}, true},
      {"slanting down", {1 / std::sqrt(3.0), -1 / std::sqrt(3.0), -1 / std::sqrt(3.0)}, true},
      {"just off the vertical", {2e-6, 0, -std::sqrt(1 - 4e-12)}, true},
      {"straight down", {0, 0, -1}, false},
      {"straight up", {0, 0, 1}, false},
      {"off the vertical by the limit", {Limit, 0, std::sqrt(1 - Limit * Limit)}, false},
      {"not a number", {NAN, 0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.direction);
    const TFrame frame = FrameAround(c.d, Limit, vertical);
    if (!c.ownFrame) {
      for (const auto& [got, want] : {std::pair{frame.X, vertical.X}, std::pair{frame.Y, vertical.Y}}) {
        EXPECT_EQ(got.x, want.x);
        EXPECT_EQ(got.y, want.y);
        EXPECT_EQ(got.z, want.z);
      }
      continue;
    }
    EXPECT_EQ(frame.X.z, 0);
    EXPECT_NEAR(Norm(frame.X), 1, 1e-15);
    EXPECT_NEAR(Norm(frame.Y), 1, 1e-15);
    EXPECT_NEAR(DotProduct(frame.X, frame.Y), 0, 1e-15);
    EXPECT_NEAR(DotProduct(frame.X, c.d), 0, 1e-15);
    EXPECT_NEAR(DotProduct(frame.Y, c.d), 0, 1e-15);
    TVector crossed;
    // Fixes the order of the product: Y is d x X, and X x d would point the opposite way.
    CrossProduct(c.d, frame.X, crossed);
    EXPECT_NEAR(crossed.x, frame.Y.x, 1e-15);
    EXPECT_NEAR(crossed.y, frame.Y.y, 1e-15);
    EXPECT_NEAR(crossed.z, frame.Y.z, 1e-15);
  }
}

TEST(Vectors, FixedTextKeepsTheFirstCharacters) {
  for (const FixedTextCase& c : FixedTextCases) EXPECT_EQ(FixedText(c.n, c.x), c.text) << c.x;
}

TEST(Vectors, FixedTextWritesAPointUnderACommaLocale) {
  const CommaLocale comma;
  // Without the comma locale in force the loop below would pass without proving anything.
  ASSERT_TRUE(comma.InForce());
  for (const FixedTextCase& c : FixedTextCases) EXPECT_EQ(FixedText(c.n, c.x), c.text) << c.x;
}
