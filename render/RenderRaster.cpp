// Rasterising the grid: every cell as two triangles, each filled with
// perspective-correct attributes and a strict depth test.
#include <algorithm>
#include <array>
#include <tuple>
#include <cmath>

#include "FRenderSurface.h"
#include "FloatingPointFaults.h"
#include "RenderFaults.h"

namespace {

constexpr double LeastDeterminant = 1e-9;
constexpr std::uint16_t ReverseSideBit = 0x8000;

// Attributes stepped across a triangle, each premultiplied by q (exactly
// linear in screen x and y over a plane). The fast filler uses the first four.
enum Attribute { Q, Red, Green, Blue, ParamU, ParamV, ShadeIndex, AllAttributes };
constexpr int FastAttributes = ParamU;

template <int Count>
using TValues = std::array<double, Count>;

template <int Count>
void Add(TValues<Count>& values, const TValues<Count>& step) {
  for (int k = 0; k < Count; ++k) values[k] += step[k];
}

template <int Count>
TValues<Count> Along(const TValues<Count>& start, const TValues<Count>& gradient, double t) {
  TValues<Count> values;
  for (int k = 0; k < Count; ++k) values[k] = start[k] + gradient[k] * t;
  return values;
}

// The whole rows or columns from lo to hi inside 0..clip, that is from
// max(0, ceil lo) to min(floor hi, clip); false when there are none, also for
// NaN ends. Clamping first keeps the conversions to int exact and cheap.
bool WholeRange(double lo, double hi, int clip, int& first, int& last) {
  if (!(lo <= clip && hi >= 0)) return false;
  lo = std::max(lo, 0.0);
  hi = std::min(hi, static_cast<double>(clip));
  first = static_cast<int>(lo);  // floor of a value >= 0
  if (first < lo) ++first;
  last = static_cast<int>(hi);
  return first <= last;
}

}  // namespace

int TRenderSurface::FacingSide(const TVector& Eye, const TVector& P1, const TVector& P2,
                               const TVector& P3, TVector& N) {
  const TVector e1 = {P2.x - P1.x, P2.y - P1.y, P2.z - P1.z};
  const TVector e2 = {P3.x - P1.x, P3.y - P1.y, P3.z - P1.z};
  CrossProduct(e1, e2, N);
  return DotOfDifference(Eye, P1, N) < 0 ? 1 : 0;
}

void TRenderSurface::ClearShadeMap() {
  for (int y = 0; y < ShadeMap.Rows(); ++y) std::fill_n(ShadeMap.Row(y), ShadeMap.Columns(), 0);
}

void TRenderSurface::ClearDepth() {
  for (int y = 0; y <= ViewRect.Bottom + 1; ++y) {
    DepthSample* row = DepthBuffer.Row(y);
    for (int x = 0; x <= ViewRect.Right + 1; ++x) row[x].RecipDepth = 0;
  }
}

void TRenderSurface::RasteriseMesh(bool KeepMaps, std::string& ErrorText) {
  ErrorText = ReportFaults([&] {
    ClearFloatingPointFaults();
    if (KeepMaps) ClearShadeMap();
    ClearDepth();
    Bitmap.Canvas().FillRect(ViewRect);
    ClipRight = ViewRect.Right - 1;
    ClipBottom = ViewRect.Bottom - 1;
    const TPixelRows pixels = Bitmap.Rows();
    const auto& G = Vertices;
    // Both triangles of a cell have (second - first) x (third - first) along Xu x Xv.
    for (int i = 1; i <= CellsU; ++i) {
      for (int j = 1; j <= CellsV; ++j) {
        if (KeepMaps) {
          FillTriangle<true>(G[i][j - 1], G[i][j], G[i - 1][j - 1], pixels);
          FillTriangle<true>(G[i - 1][j], G[i - 1][j - 1], G[i][j], pixels);
        } else {
          FillTriangle<false>(G[i][j - 1], G[i][j], G[i - 1][j - 1], pixels);
          FillTriangle<false>(G[i - 1][j], G[i - 1][j - 1], G[i][j], pixels);
        }
      }
    }
  });
  MapsValid = KeepMaps && ErrorText.empty();
}

void TRenderSurface::FillTriangleFull(Triangle T) { FillTriangle<true>(T.first, T.second, T.third, Bitmap.Rows()); }

void TRenderSurface::FillTriangleFast(Triangle T) {
  FillTriangle<false>(T.first, T.second, T.third, Bitmap.Rows());
}

template <bool Full>
void TRenderSurface::FillTriangle(const SurfaceVertex& first, const SurfaceVertex& second,
                                  const SurfaceVertex& third, const TPixelRows& Pixels) {
  constexpr int Count = Full ? AllAttributes : FastAttributes;
  using Values = TValues<Count>;

  // Sort by screen y; equal y keep the given order.
  const SurfaceVertex* top = &first;
  const SurfaceVertex* mid = &second;
  const SurfaceVertex* bot = &third;
  if (mid->Screen.y < top->Screen.y) std::swap(top, mid);
  if (bot->Screen.y < top->Screen.y) {
    std::tie(top, mid, bot) = std::make_tuple(bot, top, mid);
  } else if (bot->Screen.y < mid->Screen.y) {
    std::swap(mid, bot);
  }
  const TScreenPoint& Top = top->Screen;
  const TScreenPoint& Mid = mid->Screen;
  const TScreenPoint& Bot = bot->Screen;

  // The side seen depends on the given vertex order, not the sorted one.
  TVector N;
  const int side = FacingSide(Eye, first.Position, second.Position, third.Position, N);

  // Degenerate or edge-on triangles draw nothing (NaN coordinates neither).
  double dx1 = Mid.x - Top.x, dy1 = Mid.y - Top.y;
  if (!(Top.y < Bot.y)) return;
  double dx2 = Bot.x - Top.x, dy2 = Bot.y - Top.y;
  const double det = dx1 * dy2 - dy1 * dx2;
  if (!(std::abs(det) >= LeastDeterminant)) return;
  dx1 /= det;
  dy1 /= det;
  dx2 /= det;
  dy2 /= det;

  // Every value of a vertex, times its q.
  auto valuesAt = [&](const SurfaceVertex& vertex) {
    const TColourBytes colour = PaletteColour(side, vertex);
    const double q = vertex.Screen.q;
    Values values;
    values[Q] = q;
    values[Red] = colour.r * q;
    values[Green] = colour.g * q;
    values[Blue] = colour.b * q;
    if constexpr (Full) {
      values[ParamU] = vertex.U * q;
      values[ParamV] = vertex.V * q;
      values[ShadeIndex] = vertex.Shade * q;
    }
    return values;
  };
  const Values a = valuesAt(*top), atMid = valuesAt(*mid), atBot = valuesAt(*bot);

  // Gradients in x and y of the plane through the three values.
  Values gx, gy;
  for (int k = 0; k < Count; ++k) {
    const double d1 = atMid[k] - a[k], d2 = atBot[k] - a[k];
    gx[k] = d1 * dy2 - d2 * dy1;
    gy[k] = d2 * dx1 - d1 * dx2;
  }
  // q itself from the triangle's plane: q = (R . N) / ((Top - Eye) . N) along the
  // pixel ray R.
  const double D = DotOfDifference(top->Position, Eye, N);
  gx[Q] = DotProduct(N, AxisX) / D;
  gy[Q] = DotProduct(N, AxisY) / D;

  const double sTB = dx2 / dy2;  // x per row along the long edge Top-Bot

  // One row: the span between two edge positions, each pixel depth-tested.
  auto fillRow = [&](int y, const Values& rowValues, double xa, double xb) {
    int firstPixel, lastPixel;
    if (!WholeRange(std::min(xa, xb), std::max(xa, xb), ClipRight, firstPixel, lastPixel)) return;
    Values values = Along<Count>(rowValues, gx, firstPixel - Top.x - 1);
    TPixelWord* pixels = Pixels[y];
    DepthSample* depths = DepthBuffer.Row(y);
    std::uint16_t* shades = Full ? ShadeMap.Row(y) : nullptr;
    for (int x = firstPixel; x <= lastPixel; ++x) {
      Add<Count>(values, gx);
      const double q = values[Q];
      DepthSample& depth = depths[x];
      if (!(q > depth.RecipDepth)) continue;
      const double w = 1 / q;
      depth.RecipDepth = q;
      const auto byte = [&](int k) { return static_cast<TPixelWord>(std::lrint(values[k] * w)); };
      pixels[x] = ImageWord((byte(Red) << 16) + (byte(Green) << 8) + byte(Blue));
      if constexpr (Full) {
        depth.U = values[ParamU] * w;
        depth.V = values[ParamV] * w;
        shades[x] = static_cast<std::uint16_t>(std::lrint(values[ShadeIndex] * w) + (side ? ReverseSideBit : 0));
      }
    }
  };

  // Upper half: between the edges Top-Bot and Top-Mid.
  int firstRow, lastRow;
  if (Mid.y > Top.y && WholeRange(Top.y, Mid.y, ClipBottom, firstRow, lastRow)) {
    const double sTM = dx1 / dy1;
    const double t = (firstRow - 1) - Top.y;
    Values rowValues = Along<Count>(a, gy, t);
    double xTB = Top.x + sTB * t, xTM = Top.x + sTM * t;
    for (int y = firstRow; y <= lastRow; ++y) {
      Add<Count>(rowValues, gy);
      xTB += sTB;
      xTM += sTM;
      fillRow(y, rowValues, xTB, xTM);
    }
  }
  // Lower half: between the edges Top-Bot and Mid-Bot.
  if (Mid.y < Bot.y && WholeRange(Mid.y, Bot.y, ClipBottom, firstRow, lastRow)) {
    const double sMB = (Mid.x - Bot.x) / (Mid.y - Bot.y);
    const double t = (firstRow - 1) - Top.y;
    Values rowValues = Along<Count>(a, gy, t);
    double xTB = Top.x + sTB * t, xMB = Mid.x + sMB * ((firstRow - 1) - Mid.y);
    for (int y = firstRow; y <= lastRow; ++y) {
      Add<Count>(rowValues, gy);
      xTB += sTB;
      xMB += sMB;
      fillRow(y, rowValues, xTB, xMB);
    }
  }
}
