#include "Vectors.h"

#include <gtest/gtest.h>

#include <cmath>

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

TEST(Vectors, FixedTextKeepsTheFirstCharacters) {
  for (const FixedTextCase& c : FixedTextCases) EXPECT_EQ(FixedText(c.n, c.x), c.text) << c.x;
}

TEST(Vectors, FixedTextWritesAPointUnderACommaLocale) {
  const CommaLocale comma;
  ASSERT_TRUE(comma.InForce());
  for (const FixedTextCase& c : FixedTextCases) EXPECT_EQ(FixedText(c.n, c.x), c.text) << c.x;
}
