// The colour ramps of the two sides of the surface and the table of side
// palettes the renderer shades from: colour conversion, the hue disk, the
// interpolating spline through the ramp nodes, and the palette rebuild.
// Plain data and functions; the picker window is a TGammaRamps and draws
// from it.
#pragma once

#include <cstdint>

#include "Vectors.h"

constexpr int SideCount = 2;       // 0 obverse, 1 reverse
constexpr int PaletteSize = 512;   // entry 0 background, 1..511 the ramp
constexpr int RampNodeCount = 8;

// Pixel words 0x00RRGGBB, indexed [side][index]. Entry 0 of both sides is the
// background and is kept equal on both; entry k of a side is the colour of its
// ramp curve at t = k / 511. Holds the default palettes from program start
// (filled by a static initialiser of this unit), so it must not be read by
// another unit's static initialisation.
extern uint32_t SidePalettes[SideCount][PaletteSize];

constexpr uint32_t DefaultBackground = 0x00DDFFFF;

// Geometry of the picker's two boxes, in pixels. The disk radius and the
// lightness range are fixed; the centre and the middle row follow the boxes.
constexpr int HueBoxSize = 164;
constexpr int LightBoxWidth = 200;
constexpr int LightBoxHeight = 164;
constexpr int DiskRadius = 80;
constexpr int LightRange = 80;   // z is kept within -LightRange..LightRange
constexpr TPixelPoint DiskCentre = {HueBoxSize / 2, HueBoxSize / 2};
constexpr int LightMiddle = LightBoxHeight / 2;   // the row of z = 0

// Hue, saturation and lightness, each in 0..1, to a pixel word.
uint32_t HslToPixel(double h, double s, double L);

struct THueSat {
  double h = 0, s = 0;
};

struct TDiskPosition {
  double Distance = 0;   // from DiskCentre
  bool Inside = false;   // Distance <= DiskRadius
};

TDiskPosition InHueDisk(double x, double y);

// Node n (0..7) of a side's default ramp: a small circle of hues near the top
// of the disk, lightness rising from node 0 to node 7; the reverse side has x
// and y exchanged.
TVector DefaultRampNode(int side, int n);

// The ramp state of both sides and the spline of the current side.
class TGammaRamps {
public:
  // Both hue disks turned by their initial angles, the spline filter set, all
  // nodes at the origin; SidePalettes is not touched.
  TGammaRamps();

  // The start-up defaults: default nodes on both sides, then for side 0 and
  // side 1 the background entry and BuildSidePalette. Leaves side 1 current.
  void SetDefaultRamps();

  // Entry 0 of both sides.
  static void SetBackground(uint32_t pixel);

  // Recomputes entries 1..511 of SidePalettes[side] from that side's nodes
  // and makes side the current one; entry 0 is left alone.
  void BuildSidePalette(int side);

  // Hue and saturation of a point of the hue box under the current side's
  // turn of the disk.
  THueSat HueSatAt(double x, double y) const;

  // Control points of the current side's curve, all three coordinates.
  void PrepareRampSpline();
  // The same for z alone; x and y keep their last control points.
  void PrepareLightSpline();
  // The curve at t in 0..1 (node i at t = i/7): x, y and z rounded, (x, y)
  // pulled onto the rim when outside the disk, z cut to -80..80.
  TVector RampPoint(double t) const;

  TVector RampNodes[SideCount][RampNodeCount] = {};
  float HueTurn[SideCount] = {};   // radians the hue disk is turned, per side
  int CurrentSide = 0;
  double SplineFilter[9] = {};     // taps C[-4..4] stored at 0..8
  TVector SplineControl[20] = {};  // D[2..12] used
  TVector SplineWork[20] = {};     // W[0..18] used

private:
  void PrepareCoordinate(double TVector::*coordinate);
};
