// Small surfaces with known geometry and palettes the tests can recognise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "FRenderSurface.h"
#include "picker/GammaRamps.h"

inline constexpr double Pi = std::numbers::pi;
inline constexpr TRectangle ScreenView = {0, 0, 400, 400};

struct TSphereSurface {
  TVector Centre;
  double Radius;
  TParameterPair Min() const { return {0, -Pi / 2}; }
  TParameterPair Max() const { return {2 * Pi, Pi / 2}; }
  TEvaluatePoint Evaluate() const {
    return [c = Centre, r = Radius](TVector& P, double u, double v) {
      P = {c.x + r * std::cos(v) * std::cos(u), c.y + r * std::cos(v) * std::sin(u), c.z + r * std::sin(v)};
    };
  }
};

// x = u, y = v, z = 0 over [-1, 1]^2.
inline void FlatPlane(TVector& P, double u, double v) { P = {u, v, 0}; }

inline void MoebiusBand(TVector& P, double u, double v) {
  const double r = 1 + v / 2 * std::cos(u / 2);
  P = {r * std::cos(u), r * std::sin(u), v / 2 * std::sin(u / 2)};
}

// Palettes whose colours tell side and shade apart: side 0 a grey ramp, side
// 1 a red ramp, entry k at level k / 2; a green background on both.
inline constexpr std::uint32_t TestBackground = 0x0020C040;

inline std::uint32_t GreyLevel(int k) { return 0x010101u * static_cast<std::uint32_t>(k / 2); }
inline std::uint32_t RedLevel(int k) { return 0x010000u * static_cast<std::uint32_t>(k / 2); }

// Keeps the global palettes of the program as they were around a test.
class TPaletteScope {
 public:
  TPaletteScope() { std::memcpy(Saved, SidePalettes, sizeof Saved); }
  ~TPaletteScope() { std::memcpy(SidePalettes, Saved, sizeof Saved); }
  static void FillTestPalettes() {
    for (int k = 0; k < PaletteSize; ++k) {
      SidePalettes[0][k] = GreyLevel(k);
      SidePalettes[1][k] = RedLevel(k);
    }
    SidePalettes[0][0] = SidePalettes[1][0] = TestBackground;
  }

 private:
  std::uint32_t Saved[SideCount][PaletteSize];
};

// Renders with a fixed seed, so that singular vertices shade alike every run.
inline std::string Render(TRenderSurface& renderer, TParameterPair min, TParameterPair max,
                          TEvaluatePoint evaluate, int cells = 40) {
  renderer.RandomSeed = 12345;
  std::string error;
  renderer.RenderSurface(ScreenView, min, std::move(evaluate), max, cells, cells, 0, true, true, error);
  return error;
}
