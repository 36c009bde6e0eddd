// Rasterising the grid: every cell as two triangles, each filled with
// perspective-correct attributes and a strict depth test. The view's rows
// are split into bands that the worker threads fill at the same time.
#include <algorithm>
#include <array>
#include <cmath>
#include <tuple>
#include <vector>

#include "FRenderSurface.h"
#include "FloatingPointFaults.h"
#include "RenderFaults.h"
#include "VectorState.h"

namespace {

constexpr double LeastDeterminant = 1e-9;
constexpr std::uint16_t ReverseSideBit = 0x8000;
// The bands are planned to hold about as much work each, so one a thread
// suffices. Every band sets up again the triangles that reach into it from
// another and walks all cells, so more bands cost more than they even out
// (measured on the rotation step: 1 a thread as fast as 2 or faster, 3 slower).
constexpr int BandsPerThread = 1;
// A band's work, counted in pixels depth-tested, as profiled on the fast
// filler: setting up a triangle costs about ten of them, one of its rows
// about two. A cell is two triangles; about three of their rows cross each
// view row of the cell, and together they cover about half its width there.
constexpr long CellSetUpCost = 20;
constexpr long CellRowCost = 3;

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

void TRenderSurface::ClearShadeMap() {
  BeginChange();
  for (int y = 0; y < ShadeMap.Rows(); ++y) std::fill_n(ShadeMap.Row(y), ShadeMap.Columns(), 0);
}

void TRenderSurface::ClearDepth() {
  BeginChange();
  ClearDepthRows(0, ViewRect.Bottom + 1);
}

void TRenderSurface::ClearDepthRows(int First, int Last) {
  for (int y = std::max(First, 0); y <= Last; ++y) std::fill_n(DepthBuffer.RecipDepth.Row(y), ViewRect.Right + 2, 0.0);
}

// The view's part of rows First..Last in the background colour, as the
// canvas brush would fill them.
void TRenderSurface::ClearBackgroundRows(const TPixelRows& Pixels, int First, int Last) {
  const TBrush& brush = Bitmap.Canvas().Brush;
  if (brush.Style == TBrushStyle::Clear || ViewRect.Left >= ViewRect.Right) return;
  const TPixelWord background = ImageWord(PixelOfColour(brush.Color));
  for (int y = std::max(First, ViewRect.Top); y <= std::min(Last, ViewRect.Bottom - 1); ++y)
    std::fill(Pixels[y] + ViewRect.Left, Pixels[y] + ViewRect.Right, background);
}

void TRenderSurface::RasteriseMesh(bool KeepMaps, std::string& ErrorText) {
  BeginChange();
  ClearUpperVectorHalves();
  ErrorText = ReportFaults([&] {
    ClearFloatingPointFaults();
    if (KeepMaps) ClearShadeMap();
    ClipRight = ViewRect.Right - 1;
    ClipBottom = ViewRect.Bottom - 1;
    // The bands clear their own rows; the rows below them are cleared here.
    ClearDepthRows(ClipBottom + 1, ViewRect.Bottom + 1);
    if (KeepMaps) {
      FillBands<true>();
    } else {
      FillBands<false>();
    }
  });
  MapsValid = KeepMaps && ErrorText.empty();
}

// Each band clears its rows, then draws every triangle that reaches into it,
// in the order of the whole mesh, and only its own rows of each; so every
// pixel sees the same triangles in the same order, whatever the bands.
template <bool Full>
void TRenderSurface::FillBands() {
  const TPixelRows pixels = Bitmap.Rows();
  const int rows = ClipBottom + 1;
  const int threads = static_cast<int>(WorkerPool::OrCallerAlone(Workers).Threads());
  const int bands = threads > 1 ? std::clamp(BandsPerThread * threads, 1, std::max(rows, 1)) : 1;
  std::vector<RowBand> plan = {{0, ClipBottom}};
  if (bands > 1) {
    MeasureCellRows();
    plan = PlanBands(rows, bands);
  }
  if (TriangleNormals.size() != 2 * static_cast<std::size_t>(CellsU) * CellsV) MeasureTriangleNormals();
  const auto& G = Vertices;
  ShareOut(plan.size(), [&](std::size_t band) {
    const RowBand own = plan[band];
    ClearDepthRows(own.First, own.Last);
    ClearBackgroundRows(pixels, own.First, own.Last);
    // Both triangles of a cell have (second - first) x (third - first) along Xu x Xv.
    for (int i = 1; i <= CellsU; ++i) {
      for (int j = 1; j <= CellsV; ++j) {
        if (bands > 1) {
          const RowBand& cell = CellRows[(i - 1) * CellsV + (j - 1)];
          if (cell.Last < own.First || cell.First > own.Last) continue;
        }
        const TVector* N = &TriangleNormals[2 * ((i - 1) * CellsV + (j - 1))];
        FillTriangle<Full>(G[i][j - 1], G[i][j], G[i - 1][j - 1], N[0], pixels, own);
        FillTriangle<Full>(G[i - 1][j], G[i - 1][j - 1], G[i][j], N[1], pixels, own);
      }
    }
  });
}

// The rows of the view that each cell's four vertices span, so that a band
// passes over the cells outside it without reading their vertices, and the
// number of columns they span, which the plan of the bands weighs.
void TRenderSurface::MeasureCellRows() {
  CellRows.resize(static_cast<std::size_t>(CellsU) * CellsV);
  CellColumns.resize(CellRows.size());
  ForEachCell([&](std::size_t index, const TGridCell& cell) {
    const double x[4] = {cell.G00.Screen.x, cell.G01.Screen.x, cell.G10.Screen.x, cell.G11.Screen.x};
    const double y[4] = {cell.G00.Screen.y, cell.G01.Screen.y, cell.G10.Screen.y, cell.G11.Screen.y};
    RowBand& rows = CellRows[index];
    if (!WholeRange(*std::min_element(y, y + 4), *std::max_element(y, y + 4), ClipBottom, rows.First, rows.Last))
      rows = RowBand{};
    int first, last;
    const bool seen = WholeRange(*std::min_element(x, x + 4), *std::max_element(x, x + 4), ClipRight, first, last);
    CellColumns[index] = seen ? last - first + 1 : 0;
  });
}

void TRenderSurface::MeasureTriangleNormals() {
  TriangleNormals.resize(2 * static_cast<std::size_t>(CellsU) * CellsV);
  ForEachCell([&](std::size_t index, const TGridCell& cell) {
    TriangleNormals[2 * index] = TriangleNormal(cell.G10.Position, cell.G11.Position, cell.G00.Position);
    TriangleNormals[2 * index + 1] = TriangleNormal(cell.G01.Position, cell.G00.Position, cell.G11.Position);
  });
}

// Bands of rows 0..Rows-1 that hold about as much work each: a row weighs
// the set-up of the cells that begin in it and the rows and pixels of all
// cells that reach into it.
std::vector<TRenderSurface::RowBand> TRenderSurface::PlanBands(int Rows, int Bands) const {
  std::vector<long> rowCost(Rows + 1, 0);  // per row of each cell, as differences along the rows
  std::vector<long> cost(Rows, 0);
  for (std::size_t k = 0; k < CellRows.size(); ++k) {
    const RowBand& cell = CellRows[k];
    if (cell.First > cell.Last) continue;
    const long perRow = CellRowCost + CellColumns[k] / 2;
    rowCost[cell.First] += perRow;
    rowCost[cell.Last + 1] -= perRow;
    cost[cell.First] += CellSetUpCost;
  }
  long total = 0;
  for (int y = 0; y < Rows; ++y) {
    if (y > 0) rowCost[y] += rowCost[y - 1];
    cost[y] += rowCost[y];
    total += cost[y];
  }
  std::vector<RowBand> plan;
  long sum = 0;
  int first = 0;
  for (int y = 0; y < Rows; ++y) {
    sum += cost[y];
    const bool full = sum * Bands >= total * static_cast<long>(plan.size() + 1);
    if (y == Rows - 1 || (full && static_cast<int>(plan.size()) < Bands - 1)) {
      plan.push_back({first, y});
      first = y + 1;
    }
  }
  return plan;
}

void TRenderSurface::FillTriangleFull(Triangle T) {
  BeginChange();
  const TVector N = TriangleNormal(T.first.Position, T.second.Position, T.third.Position);
  FillTriangle<true>(T.first, T.second, T.third, N, Bitmap.Rows(), {0, ClipBottom});
}

void TRenderSurface::FillTriangleFast(Triangle T) {
  BeginChange();
  const TVector N = TriangleNormal(T.first.Position, T.second.Position, T.third.Position);
  FillTriangle<false>(T.first, T.second, T.third, N, Bitmap.Rows(), {0, ClipBottom});
}

template <bool Full>
void TRenderSurface::FillTriangle(const SurfaceVertex& first, const SurfaceVertex& second,
                                  const SurfaceVertex& third, const TVector& N, const TPixelRows& Pixels,
                                  RowBand Band) {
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

  // A triangle without a whole row in the band draws nothing: its set-up is
  // skipped.
  int firstRow, lastRow;
  if (!WholeRange(Top.y, Bot.y, ClipBottom, firstRow, lastRow) || lastRow < Band.First || firstRow > Band.Last)
    return;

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

  // The side seen depends on the given vertex order, not the sorted one.
  const int side = FacingSide(Eye, first.Position, N);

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

  // Gradients in x and y of the plane through the three values; q's come
  // from the plane itself, below.
  Values gx, gy;
  for (int k = Q + 1; k < Count; ++k) {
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
    double* depths = DepthBuffer.RecipDepth.Row(y);
    TParameterPair* parameters = Full ? DepthBuffer.UV.Row(y) : nullptr;
    std::uint16_t* shades = Full ? ShadeMap.Row(y) : nullptr;
    for (int x = firstPixel; x <= lastPixel; ++x) {
      Add<Count>(values, gx);
      const double q = values[Q];
      if (!(q > depths[x])) continue;
      const double w = 1 / q;
      depths[x] = q;
      const auto byte = [&](int k) { return static_cast<TPixelWord>(std::lrint(values[k] * w)); };
      pixels[x] = ImageWord((byte(Red) << 16) + (byte(Green) << 8) + byte(Blue));
      if constexpr (Full) {
        parameters[x] = {values[ParamU] * w, values[ParamV] * w};
        shades[x] = static_cast<std::uint16_t>(std::lrint(values[ShadeIndex] * w) + (side ? ReverseSideBit : 0));
      }
    }
  };

  // Rows are stepped from the triangle's own first row, whatever the band,
  // so every row sees the same arithmetic; the band's rows are filled.
  auto fillRowInBand = [&](int y, const Values& rowValues, double xa, double xb) {
    if (y >= Band.First) fillRow(y, rowValues, xa, xb);
  };

  // The rows from y0 to y1 between the long edge Top-Bot and a short edge
  // through Start. The short edge's slope is asked for only when the half
  // has rows in the view: a half without them may have no slope.
  auto walkHalf = [&](double y0, double y1, const TScreenPoint& Start, auto shortSlope) {
    int fromRow, toRow;
    if (!(y0 < y1 && WholeRange(y0, y1, ClipBottom, fromRow, toRow))) return;
    const double slope = shortSlope();
    const double t = (fromRow - 1) - Top.y;
    Values rowValues = Along<Count>(a, gy, t);
    double xLong = Top.x + sTB * t, xShort = Start.x + slope * ((fromRow - 1) - Start.y);
    for (int y = fromRow; y <= std::min(toRow, Band.Last); ++y) {
      Add<Count>(rowValues, gy);
      xLong += sTB;
      xShort += slope;
      fillRowInBand(y, rowValues, xLong, xShort);
    }
  };
  walkHalf(Top.y, Mid.y, Top, [&] { return dx1 / dy1; });
  walkHalf(Mid.y, Bot.y, Mid, [&] { return (Mid.x - Bot.x) / (Mid.y - Bot.y); });
}
