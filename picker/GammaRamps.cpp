#include "GammaRamps.h"

#include <cmath>
#include <numbers>

uint32_t SidePalettes[SideCount][PaletteSize];

namespace {

constexpr double Pi = std::numbers::pi;
constexpr int LastSegment = RampNodeCount - 1;   // node i sits at t = i / 7
constexpr int FilterReach = 4;                   // taps C[-4..4]
// The initial turn of each side's disk, kept in single precision as the
// turn itself is.
constexpr float InitialHueTurn[SideCount] = {0.0f, static_cast<float>(Pi / 2)};

// One channel of the HSL conversion, x being the channel's hue argument.
double ChannelValue(double m1, double m2, double x) {
  if (x < 1.0 / 6) return m1 + (m2 - m1) * 6 * x;
  if (x < 1.0 / 2) return m2;
  if (x < 2.0 / 3) return m1 + (m2 - m1) * 6 * (2.0 / 3 - x);
  return m1;
}

// Rounded with ties to even.
uint32_t ChannelByte(double value) {
  return static_cast<uint32_t>(std::lrint(value)) & 0xFF;
}

// The palettes hold the defaults before anything is drawn, whether or not a
// picker has been created yet.
struct TDefaultPalettes {
  TDefaultPalettes() { TGammaRamps().SetDefaultRamps(); }
} DefaultPalettes;

}  // namespace

uint32_t HslToPixel(double h, double s, double L) {
  const double m2 = L <= 0.5 ? 255 * L * (1 + s) : 255 * (L + (1 - L) * s);
  const double m1 = 255 * 2 * L - m2;
  double hb = h + 1.0 / 3;
  if (hb > 1) hb -= 1;
  const double hg = h;
  double hr = h - 1.0 / 3;
  if (hr < 0) hr += 1;
  return ChannelByte(ChannelValue(m1, m2, hb)) +
         ChannelByte(ChannelValue(m1, m2, hg)) * 0x100 +
         ChannelByte(ChannelValue(m1, m2, hr)) * 0x10000;
}

TDiskPosition InHueDisk(double x, double y) {
  const double distance = std::hypot(x - DiskCentre.x, y - DiskCentre.y);
  return {distance, distance <= DiskRadius};
}

TVector DefaultRampNode(int side, int n) {
  const int i = n - 4;
  const double a = i * 2 * Pi / 8;
  const double x = 80 * (1 + 0.1 * std::cos(a));
  const double y = 80 * (0.3 + 0.1 * std::sin(a));
  const double z = 80 * (-0.25 * i - 0.1);
  return side == 0 ? TVector{x, y, z} : TVector{y, x, z};
}

TGammaRamps::TGammaRamps() {
  for (int side = 0; side < SideCount; ++side) HueTurn[side] = InitialHueTurn[side];
  // The inverse of the cubic B-spline's (1 4 1)/6 filter, sqrt 3 * q^|m|,
  // cut to nine taps.
  const double q = -1 / (2 + std::sqrt(3.0));
  SplineFilter[FilterReach] = 3 / (2 + q);
  for (int m = 1; m <= FilterReach; ++m) {
    SplineFilter[FilterReach + m] = SplineFilter[FilterReach + m - 1] * q;
    SplineFilter[FilterReach - m] = SplineFilter[FilterReach + m];
  }
}

void TGammaRamps::SetDefaultRamps() {
  for (int side = 0; side < SideCount; ++side)
    for (int n = 0; n < RampNodeCount; ++n) RampNodes[side][n] = DefaultRampNode(side, n);
  for (int side = 0; side < SideCount; ++side) {
    SidePalettes[side][0] = DefaultBackground;
    BuildSidePalette(side);
  }
}

void TGammaRamps::SetBackground(uint32_t pixel) {
  for (auto& palette : SidePalettes) palette[0] = pixel;
}

void TGammaRamps::BuildSidePalette(int side) {
  CurrentSide = side;
  PrepareRampSpline();
  const double step = 1.0 / (PaletteSize - 1);
  for (int k = 1; k < PaletteSize; ++k) {
    const TVector P = RampPoint(k * step);
    const THueSat hs = HueSatAt(P.x, P.y);
    const double L = (LightMiddle - P.z) / (LightBoxHeight - 1);
    SidePalettes[side][k] = HslToPixel(hs.h, hs.s, L);
  }
}

THueSat TGammaRamps::HueSatAt(double x, double y) const {
  const double dx = DiskCentre.x - x;
  const double dy = y - DiskCentre.y;
  const double s = std::sqrt(dx * dx + dy * dy) / DiskRadius;
  if (!(s > 0)) return {0.5, s};
  double h = (std::atan2(dy, dx) - HueTurn[CurrentSide]) / (2 * Pi) + 0.5;
  h -= std::trunc(h);
  if (h > 1)
    h -= 1;
  else if (h < 0)
    h += 1;
  return {h, s};
}

void TGammaRamps::PrepareRampSpline() {
  PrepareCoordinate(&TVector::x);
  PrepareCoordinate(&TVector::y);
  PrepareCoordinate(&TVector::z);
}

void TGammaRamps::PrepareLightSpline() { PrepareCoordinate(&TVector::z); }

// W[5..12] are the nodes, extended at each end by the nodes reflected through
// the end node so that the curve runs straight out of its ends; the control
// points D[k] are W filtered so that the B-spline passes through the nodes.
void TGammaRamps::PrepareCoordinate(double TVector::*c) {
  TVector* W = SplineWork;
  const TVector* node = RampNodes[CurrentSide];
  for (int i = 0; i <= 7; ++i) W[i + 5].*c = node[i].*c;
  for (int i = 0; i <= 4; ++i) W[i].*c = 2 * W[5].*c - W[10 - i].*c;
  for (int i = 13; i <= 18; ++i) W[i].*c = 2 * W[12].*c - W[24 - i].*c;
  for (int k = 2; k <= 12; ++k) {
    double sum = 0;
    for (int m = -FilterReach; m <= FilterReach; ++m)
      sum += SplineFilter[FilterReach + m] * W[k + 2 + m].*c;
    SplineControl[k].*c = sum;
  }
}

TVector TGammaRamps::RampPoint(double t) const {
  // Segment j of the uniform cubic B-spline, by de Boor's recursion on the
  // integer knots, at u' = f + 3 within control points D[j+2..j+5].
  const double u = LastSegment * t;
  const int j = u < 0 ? 0 : u > LastSegment ? LastSegment : static_cast<int>(std::trunc(u));
  const double f = u - j;
  TVector Q[4];
  for (int i = 0; i < 4; ++i) Q[i] = SplineControl[j + 2 + i];
  const double uPrime = f + 3;
  for (int r = 1; r <= 3; ++r)
    for (int i = 3; i >= r; --i) {
      const double a = (uPrime - i) / (4 - r);
      Q[i] = {a * Q[i].x + (1 - a) * Q[i - 1].x, a * Q[i].y + (1 - a) * Q[i - 1].y,
              a * Q[i].z + (1 - a) * Q[i - 1].z};
    }
  // Whole pixels, ties to even.
  TVector P = {std::nearbyint(Q[3].x), std::nearbyint(Q[3].y), std::nearbyint(Q[3].z)};

  const double dx = P.x - DiskCentre.x;
  const double dy = DiskCentre.y - P.y;
  const double r = std::sqrt(dx * dx + dy * dy) / DiskRadius;
  if (r > 1) {
    P.x = DiskCentre.x + dx / r;
    P.y = DiskCentre.y - dy / r;
  }
  if (P.z > LightRange)
    P.z = LightRange;
  else if (P.z < -LightRange)
    P.z = -LightRange;
  return P;
}
