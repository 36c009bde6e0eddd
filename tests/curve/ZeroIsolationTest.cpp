// The zeros of a typed formula along a segment, isolated on boxes: zeros
// closer together than any sampling would tell apart, many zeros, a zero
// where f only touches 0, and a segment along which f vanishes, which is
// given up on rather than cut to its last piece.
#include "ZeroIsolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "FormulaSurface.h"

namespace {

constexpr double Tolerance = 1e-13;

struct TFormulaOnSegment {
  TBoxValueCallback Boxes;
  TPlaneFunction f;
};

// f as a surface's z, so that its boxes come from the formulas' interval jets.
TFormulaOnSegment Formula(const std::string& text) {
  const auto surface = std::make_shared<FormulaSurface>(std::array<std::string, 3>{"u", "v", text});
  const TBoxJetFunction boxes = surface->Search({-1, -1}, {1, 1}, {0, 0}, 1).BoxJet;
  return {[boxes](const interval::TInterval& u, const interval::TInterval& v) -> std::optional<TPlaneBoxJet> {
            const std::optional<interval::TSurfaceBoxJet> J = boxes(u, v);
            if (!J) return std::nullopt;
            return TPlaneBoxJet{J->X.z, J->Xu.z, J->Xv.z};
          },
          {[surface](const TParameterPair& P) { return surface->Point(P).z; }, {}}};
}

}  // namespace

TEST(ZeroIsolation, EveryCrossingOfASegmentIsFoundHoweverCloseTheyLie) {
  const struct {
    const char* formula;
    TParameterPair From, To;
    std::vector<double> ZerosU;
  } cases[] = {
      {"(u - 0.5)^2 - 0.000000000001", {0, 0.3}, {1, 0.3}, {0.5 - 1e-6, 0.5 + 1e-6}},
      {"sin(40 u)", {-1, 0}, {1, 0}, [] {
         std::vector<double> zeros;
         for (int k = -12; k <= 12; ++k) zeros.push_back(k * std::numbers::pi / 40);
         return zeros;
       }()},
      {"u v + 0.01", {0.02, 0.9}, {0.02, 0.1}, {}},
      {"u v - 0.01", {0.2, 0.2}, {0.01, 0.01}, {0.1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    const TFormulaOnSegment f = Formula(c.formula);
    const TIsolatedZeros found = IsolateZeros(f.Boxes, f.f, c.From, c.To, Tolerance);
    EXPECT_FALSE(found.Capped);
    EXPECT_TRUE(found.Undecided.empty());
    ASSERT_EQ(found.Zeros.size(), c.ZerosU.size());
    for (std::size_t k = 0; k < c.ZerosU.size(); ++k) {
      // Solved to |f| <= Tolerance: within 5e-8 of the two zeros 2e-6 apart.
      EXPECT_NEAR(found.Zeros[k].P.u, c.ZerosU[k], 1e-7) << k;
      EXPECT_LE(std::fabs(found.Zeros[k].F), Tolerance) << k;
    }
  }
}

// Where f only touches 0 no piece is decided: the place is said, at its
// point nearest to the curve. Along a segment on which f vanishes the
// isolation gives up.
TEST(ZeroIsolation, TouchingAndVanishingAreSaidNotHidden) {
  const TFormulaOnSegment touching = Formula("(u - 0.3)^2");
  const TIsolatedZeros touched = IsolateZeros(touching.Boxes, touching.f, {0, 0}, {1, 0}, Tolerance);
  EXPECT_FALSE(touched.Capped);
  ASSERT_FALSE(touched.Undecided.empty());
  for (const TLinePoint& near : touched.Undecided) EXPECT_NEAR(near.P.u, 0.3, 1e-6);

  const TFormulaOnSegment vanishing = Formula("v (u + 2)");
  EXPECT_TRUE(IsolateZeros(vanishing.Boxes, vanishing.f, {-1, 0}, {1, 0}, Tolerance).Capped);
}
