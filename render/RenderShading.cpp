// Two-sided shading of the vertices, the light, and recolouring the finished
// picture from the side palettes.
#include <cmath>

#include "FRenderSurface.h"
#include "picker/GammaRamps.h"

namespace {

constexpr double LightOffset = 0.3;     // light offset from the eye, in eye distances
constexpr double HasNormalBelow = 1.5;  // Normal.x of a vertex that has a normal
constexpr double NoNormalFrom = 2.0;
constexpr int ShadeScale = 509;
constexpr int LastShade = 511;
constexpr int SideBit = 15;
constexpr std::uint16_t ShadeBits = 0x7FFF;

// Nearest index to 509 s, ties to even, kept within 1..511.
int ShadeIndex(double s) {
  const long index = std::min(std::lrint(ShadeScale * s), static_cast<long>(LastShade));
  return index <= 1 ? 1 : static_cast<int>(index);
}

}  // namespace

void TRenderSurface::PlaceLight() {
  BeginChange();
  // Above and to the left of the eye: AxisY points down the screen.
  const double reach = LightOffset * Distance(BoxCentre, Eye);
  LightPos = {Eye.x - reach * (AxisX.x + AxisY.x), Eye.y - reach * (AxisX.y + AxisY.y),
              Eye.z - reach * (AxisX.z + AxisY.z)};
  const double length = Distance(BoxCentre, LightPos);
  LightDir = {(BoxCentre.x - LightPos.x) / length, (BoxCentre.y - LightPos.y) / length,
              (BoxCentre.z - LightPos.z) / length};
}

int TRenderSurface::FullShade(const SurfaceVertex& vertex) const {
  const TVector& P = vertex.Position;
  const TVector& N = vertex.Normal;
  const TVector a = Difference(Eye, P);  // towards the eye
  const TVector b = {-LightDir.x, -LightDir.y, -LightDir.z};  // towards the light
  double c = 0.5, e = 0.5;
  if (N.x < HasNormalBelow) {
    c = DotProduct(a, N) / Norm(a);
    e = DotProduct(b, N) / Norm(b);
  }
  // Both sides are lit alike.
  const double s = ((std::abs(c) + std::abs(e)) / 2 + 0.25) / 1.25;
  return ShadeIndex(s);
}

int TRenderSurface::FastShade(const SurfaceVertex& vertex) const {
  const TVector& N = vertex.Normal;
  if (N.x >= NoNormalFrom) return 0;
  // The eye direction in single precision: cheap enough for every drag step.
  const float ax = static_cast<float>(Eye.x - vertex.Position.x);
  const float ay = static_cast<float>(Eye.y - vertex.Position.y);
  const float az = static_cast<float>(Eye.z - vertex.Position.z);
  const float length = std::sqrt(ax * ax + ay * ay + az * az);
  const double c = std::abs((ax * N.x + ay * N.y + az * N.z) / length);
  return ShadeIndex((3 * c + 1) / 4);
}

void TRenderSurface::ApplyPalette(int Side) {
  BeginChange();
  Bitmap.Canvas().Brush.Color = ColourOfPixel(SidePalettes[Side][0]);
  for (int y = 0; y <= ViewRect.Bottom + 1; ++y) {
    TPixelWord* line = Bitmap.ScanLine(y);
    const std::uint16_t* shades = ShadeMap.Row(y);
    for (int x = 0; x <= ViewRect.Right + 1; ++x) {
      const std::uint16_t w = shades[x];
      line[x] = ImageWord(SidePalettes[w >> SideBit][w & ShadeBits]);
    }
  }
}
