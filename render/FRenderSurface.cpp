// Creation, drawing a new surface, sampling the grid, and rendering the
// kept grid at another size.
#include "FRenderSurface.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <numbers>
#include <vector>

#include "FloatingPointFaults.h"
#include "RenderFaults.h"
#include "VectorState.h"
#include "picker/GammaRamps.h"

namespace {

constexpr int BoxSamples = 16;             // intervals per direction of the box grid
constexpr double NormalFound = 1e-7;       // least |Xu x Xv| that counts as a normal
constexpr int NormalRetries = 5;
constexpr double NoNormal = 2.0;           // Normal.x of a vertex without a normal
constexpr double Unbounded = 1e30;
// The trackball's squared radius in squared box diagonals: a sphere about
// 0.42 diagonals across.
constexpr double TrackballShare = 0.175;

// The points of one batch of surface samples, in the order they are added.
struct TSampleBatch {
  std::vector<double> U, V;
  std::vector<TVector> P;

  void Add(double u, double v) {
    U.push_back(u);
    V.push_back(v);
  }
  // The four points of the central differences of step h around (u, v).
  void AddDifferences(double u, double v, double h) {
    Add(u - h, v);
    Add(u + h, v);
    Add(u, v - h);
    Add(u, v + h);
  }
  void Evaluate(const TEvaluatePoints& EvaluatePoints) {
    P.resize(U.size());
    EvaluatePoints(U, V, P);
  }
};
// A grid vertex's batch holds the vertex, then its four differences.
constexpr int SamplesPerVertex = 5;

// Reads EvaluatePoint as it stands at each call.
TEvaluatePoints PointByPoint(const TEvaluatePoint& EvaluatePoint) {
  return [&EvaluatePoint](std::span<const double> U, std::span<const double> V, std::span<TVector> P) {
    for (std::size_t i = 0; i < P.size(); ++i) EvaluatePoint(P[i], U[i], V[i]);
  };
}

// The message with the box's sizes.
std::string NothingToShowText(const TVector& size) {
  char text[256];
  std::snprintf(text, sizeof text, NothingToShowMessage, size.x, size.y, size.z);
  return text;
}

}  // namespace

TRenderSurface::TRenderSurface(const TRectangle& ViewRect)
    : ViewRect(ViewRect), Bitmap(ViewRect.Right + 2, ViewRect.Bottom + 2) {
  Bitmap.Canvas().Brush = {ColourOfPixel(0xFFFFFF), TBrushStyle::Solid};
  ShadeMap.SetSize(ViewRect.Right + 2, ViewRect.Bottom + 2);
}

void TRenderSurface::RenderSurface(const TRectangle& ViewRect, const TParameterPair& DomainMin,
                                   TEvaluatePoint EvaluatePoint, const TParameterPair& DomainMax,
                                   int CellsU, int CellsV, std::uint8_t ColourMode,
                                   bool NewCamera, bool NewBox, std::string& ErrorText,
                                   TEvaluatePoints EvaluatePoints) {
  BeginChange();
  ErrorText.clear();
  ClearUpperVectorHalves();
  // The grid step and the normal step below are checked with the rest.
  ClearFloatingPointFaults();
  this->DomainMin = DomainMin;
  this->DomainMax = DomainMax;
  this->CellsU = CellsU;
  this->CellsV = CellsV;
  this->EvaluatePoint = std::move(EvaluatePoint);
  this->EvaluatePoints = EvaluatePoints ? std::move(EvaluatePoints) : PointByPoint(this->EvaluatePoint);
  this->ColourMode = ColourMode;
  DepthTolerance = 2 / std::numbers::pi * std::atan((double(CellsU) * CellsU + double(CellsV) * CellsV) / 4);
  this->ViewRect = ViewRect;

  const int columns = ViewRect.Right + 2, rows = ViewRect.Bottom + 2;
  // The map is only ever grown; it must cover every row as well as every column.
  if (ShadeMap.Columns() < columns || ShadeMap.Rows() < rows) ShadeMap.SetSize(columns, rows);
  if (Bitmap.Height() < rows) Bitmap.SetHeight(rows);
  if (Bitmap.Width() < columns) Bitmap.SetWidth(columns);
  if (DepthBuffer.Columns() != columns || DepthBuffer.Rows() != rows) DepthBuffer.SetSize(columns, rows);
  Vertices.resize(CellsU + 1);
  for (auto& row : Vertices) row.resize(CellsV + 1);

  DomainWidth = {DomainMax.u - DomainMin.u, DomainMax.v - DomainMin.v};
  GridStep = {DomainWidth.u / CellsU, DomainWidth.v / CellsV};
  Rendered = false;
  MapsValid = false;
  // The parameter distance that one pixel of the view diagonal stands for.
  NormalStep = std::hypot(DomainWidth.u, DomainWidth.v) / std::hypot(ViewRect.Right, ViewRect.Bottom);

  ErrorText = ReportFaults([&] {
    if (NewBox) MeasureBox();
    // A box of no size has no camera distance to fit it into the view.
    if (BoxDiagonal == 0) throw std::runtime_error(SinglePointMessage);
    if (NewCamera) {
      PlaceEye();
      FitZoom();
      PlaceLight();
    }
    // A fault in the box or camera would spread through every vertex.
    ThrowOnFloatingPointFault();
    SampleGrid();
    // The sphere's window follows the surface: the vertices' reach and
    // their distances are those of the new vertices.
    MeasureVertexReach();
    if (MeasuredCentre) MeasureDistances(*MeasuredCentre);
    ThrowOnFloatingPointFault();
    Bitmap.Canvas().Brush.Color = ColourOfPixel(SidePalettes[ColourMode][0]);
    std::string rasterError;
    RasteriseMesh(true, rasterError);
    if (!rasterError.empty()) throw std::runtime_error(rasterError);
    // A camera the user moved may look away from the surface; the one placed
    // here looks at all of it.
    // A surface without area anywhere (a line) has no pixel to show either,
    // and is drawn as the empty view it is.
    if (NewCamera && HasAnyNormal() && !ShowsAnyPixel()) throw std::runtime_error(NothingToShowText(BoxSize));
  });
  Rendered = ErrorText.empty();
}

bool TRenderSurface::HasAnyNormal() const {
  for (const auto& row : Vertices)
    for (const auto& vertex : row)
      if (vertex.Normal.x != NoNormal) return true;
  return false;
}

bool TRenderSurface::ShowsAnyPixel() const {
  for (int y = ViewRect.Top; y < ViewRect.Bottom; ++y)
    for (int x = ViewRect.Left; x < ViewRect.Right; ++x)
      if (DepthBuffer.RecipDepth.At(x, y) != 0) return true;
  return false;
}

void TRenderSurface::MeasureBox() {
  BeginChange();
  const double su = DomainWidth.u / BoxSamples, sv = DomainWidth.v / BoxSamples;
  TSampleBatch box;
  for (int i = 0; i <= BoxSamples; ++i)
    for (int j = 0; j <= BoxSamples; ++j) box.Add(DomainMin.u + i * su, DomainMin.v + j * sv);
  box.Evaluate(EvaluatePoints);
  BoxMin = {Unbounded, Unbounded, Unbounded};
  BoxMax = {-Unbounded, -Unbounded, -Unbounded};
  for (const TVector& P : box.P) {
    BoxMin = {std::min(BoxMin.x, P.x), std::min(BoxMin.y, P.y), std::min(BoxMin.z, P.z)};
    BoxMax = {std::max(BoxMax.x, P.x), std::max(BoxMax.y, P.y), std::max(BoxMax.z, P.z)};
  }
  BoxSize = Difference(BoxMax, BoxMin);
  BoxCentre = Scaled(Sum(BoxMax, BoxMin), 0.5);
  BoxDiagonal = Norm(BoxSize);
  TrackballRadius2 = TrackballShare * BoxDiagonal * BoxDiagonal;
}

// The grid rows are shared out; a failure ends the sampling with the message
// of the first failing vertex in grid order. The retries of the singular
// vertices come after, in grid order, so that they draw the same random
// numbers on any number of threads.
void TRenderSurface::SampleGrid() {
  BeginChange();
  TriangleNormals.clear();
  VertexReach.clear();
  Random.seed(RandomSeed ? *RandomSeed
                         : static_cast<std::uint32_t>(
                               std::chrono::steady_clock::now().time_since_epoch().count()));
  struct Singular {
    SurfaceVertex* vertex;
    TVector N;
  };
  std::vector<std::vector<Singular>> singular(CellsU + 1);
  ShareOut(CellsU + 1, [&](std::size_t i) {
    TSampleBatch row;
    for (int j = 0; j <= CellsV; ++j) {
      SurfaceVertex& vertex = Vertices[i][j];
      vertex.U = DomainMin.u + static_cast<int>(i) * GridStep.u;
      vertex.V = DomainMin.v + j * GridStep.v;
      row.Add(vertex.U, vertex.V);
      row.AddDifferences(vertex.U, vertex.V, NormalStep);
    }
    row.Evaluate(EvaluatePoints);
    for (int j = 0; j <= CellsV; ++j) {
      SurfaceVertex& vertex = Vertices[i][j];
      TVector N;
      const auto samples = std::span(row.P).subspan(j * SamplesPerVertex, SamplesPerVertex);
      if (!ComputeVertex(vertex, samples, N)) singular[i].push_back({&vertex, N});
    }
  });
  for (const auto& row : singular)
    for (const Singular& point : row) RetryNormal(*point.vertex, point.N);
}

namespace {

// Xu x Xv from central differences of step h: the surface at (u - h, v),
// (u + h, v), (u, v - h) and (u, v + h), as TSampleBatch::AddDifferences
// orders them.
TVector DifferenceNormal(std::span<const TVector> Differences, double h) {
  const TVector Xu = Scaled(Difference(Differences[1], Differences[0]), 1 / h);
  const TVector Xv = Scaled(Difference(Differences[3], Differences[2]), 1 / h);
  TVector N;
  CrossProduct(Xu, Xv, N);
  return N;
}

}  // namespace

bool TRenderSurface::ComputeVertex(SurfaceVertex& vertex, std::span<const TVector> Samples, TVector& N) const {
  vertex.Position = Samples[0];
  vertex.Screen = Project(vertex.Position);
  N = DifferenceNormal(Samples.subspan(1), NormalStep);
  if (!(Norm(N) > NormalFound)) return false;
  vertex.Normal = Scaled(N, 1 / Norm(N));
  vertex.Shade = static_cast<std::uint16_t>(FullShade(vertex));
  return true;
}

// At a singular point look for a normal close by instead.
void TRenderSurface::RetryNormal(SurfaceVertex& vertex, TVector N) {
  const double h = NormalStep;
  bool found = false;
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int attempt = 0; !found && attempt < NormalRetries; ++attempt) {
    const double r1 = unit(Random);
    const double r2 = unit(Random);
    const std::fexcept_t faults = SaveFloatingPointFaults();
    try {
      TSampleBatch differences;
      differences.AddDifferences(vertex.U + 2 * h * r1, vertex.V + 2 * h * r2, h);
      differences.Evaluate(EvaluatePoints);
      N = DifferenceNormal(differences.P, h);
    } catch (const std::exception&) {
      // The failure is dropped, and with it the faults it raised.
      RestoreFloatingPointFaults(faults);
      break;
    }
    found = Norm(N) > NormalFound;
  }
  if (found) {
    vertex.Normal = Scaled(N, 1 / Norm(N));
  } else {
    vertex.Normal = {NoNormal, N.y, N.z};
  }
  vertex.Shade = static_cast<std::uint16_t>(FullShade(vertex));
}

void TRenderSurface::RenderToSize(const TRectangle& Rect, std::string& ErrorText) {
  BeginChange();
  ErrorText.clear();
  if (!Rendered || (Rect.Right == ViewRect.Right && Rect.Bottom == ViewRect.Bottom)) return;
  ClearUpperVectorHalves();
  Rendered = false;
  ViewRect = Rect;
  const int columns = Rect.Right + 2, rows = Rect.Bottom + 2;
  Bitmap.SetSize(columns, rows);
  ShadeMap.SetSize(columns, rows);

  ErrorText = ReportFaults([&] {
    ClearFloatingPointFaults();
    FitZoom();
    // The depth buffer never shrinks.
    if (DepthBuffer.Columns() < columns) {
      DepthBuffer.SetSize(columns, rows);
    } else if (DepthBuffer.Rows() < rows) {
      DepthBuffer.SetSize(DepthBuffer.Columns(), rows);
    }
    ForEachVertex([&](SurfaceVertex& vertex) { vertex.Screen = Project(vertex.Position); });
    ThrowOnFloatingPointFault();
    std::string rasterError;
    RasteriseMesh(true, rasterError);
    if (!rasterError.empty()) throw std::runtime_error(rasterError);
  });
  Rendered = ErrorText.empty();
}
