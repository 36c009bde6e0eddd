#include "picker/GammaRamps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

namespace {

// Nothing in this program writes the palettes before this test copies them.
TEST(StartupPalettes, HoldTheDefaultRampsAndBackgroundBeforeAnyPickerExists) {
  uint32_t atStart[SideCount][PaletteSize];
  std::copy(&SidePalettes[0][0], &SidePalettes[0][0] + SideCount * PaletteSize, &atStart[0][0]);

  for (int side = 0; side < SideCount; ++side) {
    EXPECT_EQ(atStart[side][0], DefaultBackground);
    // Entry 1 dark, entry 511 light: every channel below 64, above 192.
    for (int shift : {0, 8, 16}) {
      EXPECT_LT(atStart[side][1] >> shift & 0xFF, 64u) << side;
      EXPECT_GT(atStart[side][PaletteSize - 1] >> shift & 0xFF, 192u) << side;
    }
  }

  TGammaRamps ramps;
  ramps.SetDefaultRamps();
  for (int side = 0; side < SideCount; ++side)
    EXPECT_TRUE(std::equal(std::begin(atStart[side]), std::end(atStart[side]),
                           std::begin(SidePalettes[side])))
        << side;
}

}  // namespace
