// The perspective camera orbiting the box centre: start position and fit,
// projection, mouse dragging, picking and the sphere's parameter window.
#include <cmath>
#include <numbers>

#include "FRenderSurface.h"
#include "FloatingPointFaults.h"
#include "RenderFaults.h"
#include "VectorState.h"

namespace {

constexpr double EyeDistanceFactor = 3.5;     // eye distance in box diagonals
constexpr double EyeHeightFactor = 0.4;       // eye height above the box, in eye distances
constexpr double EyeAzimuth = std::numbers::pi / 4 + 0.15;
constexpr double VerticalView = 1e-6;         // |horizontal part| of a straight-down view
constexpr double FillFraction = 0.95;         // share of the view the box fills
constexpr double ZoomPerPixel = 1.0 / 500;
constexpr double LeastZoom = 1, GreatestZoom = 10000;
constexpr double PickInset = 1e-10;           // picked parameters stay this far inside
constexpr double NoWindow = 1e10;
// Beyond any pixel: where the search for the box's screen extent starts.
constexpr double FarPixel = 2147483647;
// The axes of a view straight down or up, where no horizontal axis follows
// from the direction.
constexpr TFrame VerticalViewAxes = {{1, 0, 0}, {0, 1, 0}};

}  // namespace

TScreenPoint TRenderSurface::Project(const TVector& P) const {
  const double q = Zoom / (DotProduct(AxisZ, P) - EyeCoord.z);
  return {(DotProduct(AxisX, P) - EyeCoord.x) * q + ScreenCentre.x,
          (DotProduct(AxisY, P) - EyeCoord.y) * q + ScreenCentre.y, q};
}

void TRenderSurface::ProjectToPixel(const TVector& P, double& q, double XY[2]) const {
  q = Zoom / (DotProduct(AxisZ, P) - EyeCoord.z);
  // Round before adding the whole-pixel centre, ties to even.
  XY[0] = std::nearbyint((DotProduct(AxisX, P) - EyeCoord.x) * q) + ScreenCentre.x;
  XY[1] = std::nearbyint((DotProduct(AxisY, P) - EyeCoord.y) * q) + ScreenCentre.y;
}

void TRenderSurface::PixelRay(TVector& R, const TPixelPoint& Pixel) const {
  R = Sum(Sum(Scaled(AxisX, Pixel.x - ScreenCentre.x), Scaled(AxisY, Pixel.y - ScreenCentre.y)),
          Scaled(AxisZ, Zoom));
}

void TRenderSurface::PlaceEye() {
  BeginChange();
  const double k = EyeDistanceFactor * BoxDiagonal;
  Eye = {BoxMin.x + k * std::cos(EyeAzimuth), BoxMin.y + k * std::sin(EyeAzimuth),
         BoxMax.z + EyeHeightFactor * k};
  const TVector toCentre = Difference(BoxCentre, Eye);
  AxisZ = Scaled(toCentre, 1 / Norm(toCentre));
  // World z points up the screen; AxisY = AxisZ x AxisX.
  const TFrame axes = FrameAround(AxisZ, VerticalView, VerticalViewAxes);
  AxisX = axes.X;
  AxisY = axes.Y;
}

void TRenderSurface::FitZoom() {
  BeginChange();
  Zoom = 1;
  EyeCoord = {DotProduct(Eye, AxisX), DotProduct(Eye, AxisY), DotProduct(Eye, AxisZ)};
  ScreenCentre = {ViewRect.Right / 2, ViewRect.Bottom / 2};
  double xmin = FarPixel, ymin = FarPixel, xmax = -FarPixel, ymax = -FarPixel;
  for (int corner = 0; corner < 8; ++corner) {
    const TVector P = {BoxMin.x + (corner & 1) * BoxSize.x, BoxMin.y + ((corner >> 1) & 1) * BoxSize.y,
                       BoxMin.z + ((corner >> 2) & 1) * BoxSize.z};
    const TScreenPoint S = Project(P);
    xmin = std::min(xmin, S.x);
    xmax = std::max(xmax, S.x);
    ymin = std::min(ymin, S.y);
    ymax = std::max(ymax, S.y);
  }
  Zoom = FillFraction * std::min(ViewRect.Right / (xmax - xmin), ViewRect.Bottom / (ymax - ymin));
  OrbitRadius2 = SquaredDistance(Eye, BoxCentre);
  OrbitRadius = std::sqrt(OrbitRadius2);
  AbsZoom = std::abs(Zoom);
  Zoom2 = Zoom * Zoom;
}

bool TRenderSurface::TrackballVector(const TPixelPoint& Pixel, TVector& T) const {
  TVector R;
  PixelRay(R, Pixel);
  const double r2 = DotProduct(R, R);
  const double E2 = OrbitRadius2, Ra2 = TrackballRadius2;
  const double D = E2 * Zoom2 - (E2 - Ra2) * r2;
  // A ray that misses the sphere takes its point in the plane of the outline.
  const double s = D < 0 ? (E2 - Ra2) / (OrbitRadius * AbsZoom) : (OrbitRadius * AbsZoom - std::sqrt(D)) / r2;
  T = Difference(Sum(Scaled(R, s), Eye), BoxCentre);
  T = Scaled(T, 1 / Norm(T));
  return true;
}

void TRenderSurface::DragView(const TPixelPoint& From, const TPixelPoint& To, std::uint8_t Shift,
                              std::string& ErrorText) {
  BeginChange();
  ErrorText.clear();
  if (!Rendered) return;
  ClearUpperVectorHalves();
  ErrorText = ReportFaults([&] {
    ClearFloatingPointFaults();
    TVector a;
    TrackballVector(From, a);
    if (Shift & CtrlKeyBit) {
      ScreenCentre = {ScreenCentre.x + To.x - From.x, ScreenCentre.y + To.y - From.y};
    } else if (Shift & ShiftKeyBit) {
      const double f = (From.y - To.y) * ZoomPerPixel + 1;
      // A limit refuses only steps that go further beyond it. A factor of
      // zero or less (a move of 500 pixels or more down in one step) would
      // collapse or mirror the picture for good, so it is refused too.
      if (f > 0 && (AbsZoom > LeastZoom || f > 1) && (AbsZoom < GreatestZoom || f < 1)) {
        Zoom *= f;
        AbsZoom = std::abs(Zoom);
        Zoom2 = Zoom * Zoom;
      }
    } else {
      TVector b;
      TrackballVector(To, b);
      const TVector sum = Sum(a, b);
      const double length = Norm(sum);
      // Opposite trackball vectors give no rotation plane; such a step is skipped.
      if (length > 0) {
        const TVector h = Scaled(sum, 1 / length);
        const double s = DotProduct(b, h);
        // Reflect in the plane normal to b, then in the plane normal to h:
        // the rotation that carries b onto a.
        for (TVector* A : {&AxisX, &AxisY, &AxisZ}) {
          const double t = 2 * DotProduct(b, *A);
          const double w = 2 * (t * s - DotProduct(h, *A));
          *A = Difference(Sum(*A, Scaled(h, w)), Scaled(b, t));
        }
        EyeCoord = {DotProduct(BoxCentre, AxisX), DotProduct(BoxCentre, AxisY),
                    DotProduct(BoxCentre, AxisZ) - OrbitRadius};
        Eye = Sum(Sum(Scaled(AxisX, EyeCoord.x), Scaled(AxisY, EyeCoord.y)), Scaled(AxisZ, EyeCoord.z));
        PlaceLight();
      }
    }
    ForEachVertex([&](SurfaceVertex& vertex) {
      vertex.Screen = Project(vertex.Position);
      vertex.Shade = static_cast<std::uint16_t>(FastShade(vertex));
    });
    ThrowOnFloatingPointFault();
    std::string rasterError;
    RasteriseMesh(false, rasterError);
    if (!rasterError.empty()) throw std::runtime_error(rasterError);
  });
  if (ErrorText.empty()) Rendered = true;
}

bool TRenderSurface::PickPoint(const TPixelPoint& Pixel, TParameterPair& UV, TVector& P) {
  const bool inView = Pixel.x >= ViewRect.Left && Pixel.x < ViewRect.Right && Pixel.y >= ViewRect.Top &&
                      Pixel.y < ViewRect.Bottom;
  if (!Rendered || !inView || !MapsValid) return false;
  const DepthSample sample = DepthBuffer.At(Pixel.x, Pixel.y);
  if (sample.RecipDepth == 0) return false;
  TParameterPair uv = {sample.U, sample.V};
  if (uv.u < DomainMin.u) uv.u = DomainMin.u + PickInset;
  if (uv.v < DomainMin.v) uv.v = DomainMin.v + PickInset;
  if (uv.u > DomainMax.u) uv.u = DomainMax.u - PickInset;
  if (uv.v > DomainMax.v) uv.v = DomainMax.v - PickInset;
  UV = uv;
  EvaluatePoint(P, uv.u, uv.v);
  return true;
}

void TRenderSurface::MeasureDistances(const TVector& Centre) {
  MeasuredCentre = Centre;
  ForEachVertex([&](SurfaceVertex& vertex) {
    vertex.Dist2 = static_cast<float>(SquaredDistance(vertex.Position, Centre));
  });
}

// Every point of a flat grid cell lies within half its longer diagonal of one
// of its corners. Each vertex keeps the largest half diagonal of the cells
// around it.
void TRenderSurface::MeasureVertexReach() {
  std::vector<float> cellReach(static_cast<std::size_t>(CellsU) * CellsV);
  ForEachCell([&](std::size_t index, const TGridCell& cell) {
    const double diagonal2 = std::max(SquaredDistance(cell.G00.Position, cell.G11.Position),
                                      SquaredDistance(cell.G01.Position, cell.G10.Position));
    cellReach[index] = static_cast<float>(std::sqrt(diagonal2) / 2);
  });
  VertexReach.assign(static_cast<std::size_t>(CellsU + 1) * (CellsV + 1), 0);
  // Vertex (i, j) is a corner of cells (a, b), a = i, i + 1 and b = j, j + 1,
  // those of them that exist.
  ShareOut(CellsU + 1, [&](std::size_t column) {
    const int i = static_cast<int>(column);
    for (int j = 0; j <= CellsV; ++j) {
      float& reach = VertexReach[i * (CellsV + 1) + j];
      for (int a = std::max(i, 1); a <= std::min(i + 1, CellsU); ++a)
        for (int b = std::max(j, 1); b <= std::min(j + 1, CellsV); ++b)
          reach = std::max(reach, cellReach[(a - 1) * CellsV + (b - 1)]);
    }
  });
}

// A sphere that comes no nearer to any corner of a cell than half the
// cell's longer diagonal misses the cell; so every cell it may meet has a
// vertex within the radius and that vertex's reach, and lies within one grid
// step of it. A sphere too thin for the grid's vertices, or a fold of the
// surface between them, still gets its curve. A grid whose sampling failed
// holds no vertex.
void TRenderSurface::ParameterWindow(TParameterPair& Low, TParameterPair& High, double Radius) const {
  Low = {NoWindow, NoWindow};
  High = {-NoWindow, -NoWindow};
  const bool measured = VertexReach.size() == static_cast<std::size_t>(CellsU + 1) * (CellsV + 1);
  for (int i = 0; measured && i <= CellsU; ++i) {
    for (int j = 0; j <= CellsV; ++j) {
      const SurfaceVertex& vertex = Vertices[i][j];
      const double reach = Radius + VertexReach[i * (CellsV + 1) + j];
      if (!(vertex.Dist2 < reach * reach)) continue;
      Low = {std::min(Low.u, vertex.U), std::min(Low.v, vertex.V)};
      High = {std::max(High.u, vertex.U), std::max(High.v, vertex.V)};
    }
  }
  Low = {std::max(DomainMin.u, Low.u - GridStep.u), std::max(DomainMin.v, Low.v - GridStep.v)};
  High = {std::min(DomainMax.u, High.u + GridStep.u), std::min(DomainMax.v, High.v + GridStep.v)};
}
