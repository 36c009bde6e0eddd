// The grid of seed samples that the search for loops reads: where the samples
// lie, and the border of values that are not a number around them, which
// must hold for a small grid set up after a larger one.
#include "SeedSearch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

TEST(SeedSamples, SamplesLieAThirdOfACellApartInsideABorderOfNotANumber) {
  const auto samples = std::make_unique<TSeedSamples>();
  samples->SetUp({-1, -1}, {0.05, 0.05}, TSeedSamples::MaxCells);
  for (int i = 0; i < 3 * TSeedSamples::MaxCells; ++i)
    for (int j = 0; j < 3 * TSeedSamples::MaxCells; ++j) samples->SampleValue(i, j) = i + j;

  constexpr int Cells = 5;
  const TParameterPair low{0.5, -3}, size{0.3, 0.2};
  samples->SetUp(low, size, Cells);
  const TSampleGrid grid = samples->Grid();
  const int n = 3 * Cells;
  ASSERT_EQ(grid.U.size(), static_cast<std::size_t>(n));
  ASSERT_EQ(grid.V.size(), static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    EXPECT_NEAR(grid.U[k], low.u + (k + 0.5) * size.u / 3, 1e-14) << k;
    EXPECT_NEAR(grid.V[k], low.v + (k + 0.5) * size.v / 3, 1e-14) << k;
    EXPECT_EQ(samples->SamplePoint(k, n - 1 - k).u, grid.U[k]);
    EXPECT_EQ(samples->SamplePoint(n - 1 - k, k).v, grid.V[k]);
  }
  for (int k = -1; k <= n; ++k) {
    EXPECT_TRUE(std::isnan(grid.At(-1, k))) << k;
    EXPECT_TRUE(std::isnan(grid.At(n, k))) << k;
    EXPECT_TRUE(std::isnan(grid.At(k, -1))) << k;
    EXPECT_TRUE(std::isnan(grid.At(k, n))) << k;
  }
  samples->SampleValue(3, 4) = -2.5;
  EXPECT_EQ(grid.At(3, 4), -2.5);
}
