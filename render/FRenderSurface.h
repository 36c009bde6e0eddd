// A software renderer for one parametric surface: samples the surface on a
// parameter grid, shades each vertex for both sides of the surface,
// rasterises the grid with a per-pixel depth buffer into a 32-bit bitmap, and
// keeps per-pixel parameters and shades for picking, recolouring and
// depth-tested overlays.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "Bitmap32.h"
#include "Canvas.h"
#include "Vectors.h"
#include "WorkerPool.h"
#include "picker/GammaRamps.h"

// Evaluates the surface at (u, v) into P; may throw an exception derived
// from std::runtime_error whose what() is the message to report.
using TEvaluatePoint = std::function<void(TVector& P, double u, double v)>;
// Evaluates the surface at many points at once, P[i] at (U[i], V[i]); fails
// as TEvaluatePoint would at the first point, in this order, where it fails.
using TEvaluatePoints =
    std::function<void(std::span<const double> U, std::span<const double> V, std::span<TVector> P)>;

// A table indexed [x][y] (column x, row y) stored in one block, row after
// row, so that walking a scan line touches neighbouring elements.
template <class T>
class TPixelTable {
 public:
  int Columns() const { return Columns_; }
  int Rows() const { return Rows_; }
  T& At(int x, int y) { return Cells[static_cast<std::size_t>(y) * Columns_ + x]; }
  const T& At(int x, int y) const { return Cells[static_cast<std::size_t>(y) * Columns_ + x]; }
  T* Row(int y) { return Cells.data() + static_cast<std::size_t>(y) * Columns_; }
  const T* Row(int y) const { return Cells.data() + static_cast<std::size_t>(y) * Columns_; }
  // Contents are not kept; new elements are value-initialised. Counts below
  // zero mean none.
  void SetSize(int columns, int rows) {
    Columns_ = std::max(columns, 0);
    Rows_ = std::max(rows, 0);
    Cells.assign(static_cast<std::size_t>(Columns_) * Rows_, T{});
  }
  bool Empty() const { return Cells.empty(); }

 private:
  int Columns_ = 0, Rows_ = 0;
  std::vector<T> Cells;
};

struct DepthSample {
  double U = 0;           // parameters of the surface point shown here
  double V = 0;
  double RecipDepth = 0;  // Zoom / depth of that point; 0 = nothing drawn
};

// The depth samples as two planes indexed [x][y]: RecipDepth alone, which
// every depth test reads, and beside it the (U, V) that only the full
// filler writes. A depth test then touches 8 bytes a pixel, not 24.
class DataBuffer {
 public:
  int Columns() const { return RecipDepth.Columns(); }
  int Rows() const { return RecipDepth.Rows(); }
  void SetSize(int columns, int rows) {
    RecipDepth.SetSize(columns, rows);
    UV.SetSize(columns, rows);
  }
  DepthSample At(int x, int y) const {
    const TParameterPair& uv = UV.At(x, y);
    return {uv.u, uv.v, RecipDepth.At(x, y)};
  }

  TPixelTable<double> RecipDepth;
  TPixelTable<TParameterPair> UV;
};
// Bit 15: side shown (0 obverse, 1 reverse); bits 0..14: shade index.
using byteMap = TPixelTable<std::uint16_t>;

// Projected point: pixel coordinates (not rounded) and RecipDepth.
struct TScreenPoint {
  double x = 0, y = 0, q = 0;
};

struct SurfaceVertex {
  std::uint16_t Shade = 0;  // index 0..511 into a side palette
  float Dist2 = 0;          // squared distance to the measured centre
  double U = 0, V = 0;
  TVector Position;
  TScreenPoint Screen;
  // Unit normal; x = 2.0 marks a vertex where no normal could be found.
  TVector Normal;
};

// Rows along u (index i), each of vertices along v (index j).
using PointDataDeposit = std::vector<std::vector<SurfaceVertex>>;

// The vertex order decides which side of the triangle faces the eye.
struct Triangle {
  SurfaceVertex first, second, third;
};

struct TColourBytes {
  int r = 0, g = 0, b = 0;
};

// Bits of the shift state given to DragView.
inline constexpr std::uint8_t ShiftKeyBit = 1;
inline constexpr std::uint8_t CtrlKeyBit = 4;

// What a render answers for a surface whose every point is one.
inline constexpr const char* SinglePointMessage = "The surface is a single point and cannot be drawn";
// What a render with a new camera answers when the surface, fitted into the
// view by its box, covers no pixel: its box, whose sizes the message names,
// is too large beside the surface (a value far out). A surface with no area
// anywhere is drawn as an empty view instead. A printf format of the three
// sizes.
inline constexpr const char* NothingToShowMessage =
    "Nothing of the surface can be drawn: it covers no pixel of a view that shows its whole box (%.6g x %.6g x %.6g)";

class TRenderSurface {
 public:
  explicit TRenderSurface(const TRectangle& ViewRect);

  // Drawing a surface
  void RenderSurface(const TRectangle& ViewRect, const TParameterPair& DomainMin,
                     TEvaluatePoint EvaluatePoint, const TParameterPair& DomainMax, int CellsU,
                     int CellsV, std::uint8_t ColourMode, bool NewCamera, bool NewBox,
                     std::string& ErrorText, TEvaluatePoints EvaluatePoints = {});
  void MeasureBox();
  // Some pixel of the view shows the surface.
  bool ShowsAnyPixel() const;
  // Some vertex has a normal: the surface has area somewhere.
  bool HasAnyNormal() const;
  void SampleGrid();
  // Fills one vertex whose U and V are set from Samples, the surface at the
  // vertex and at the four points of its central differences, except where
  // they give no normal: then it returns false and leaves the random
  // retries, with the N found so far, to RetryNormal.
  bool ComputeVertex(SurfaceVertex& vertex, std::span<const TVector> Samples, TVector& N) const;
  void RetryNormal(SurfaceVertex& vertex, TVector N);

  // Camera, view transform and picking
  void PlaceEye();
  void FitZoom();
  TScreenPoint Project(const TVector& P) const;
  // XY holds whole pixel positions.
  void ProjectToPixel(const TVector& P, double& q, double XY[2]) const;
  void PixelRay(TVector& R, const TPixelPoint& Pixel) const;
  bool TrackballVector(const TPixelPoint& Pixel, TVector& T) const;
  void DragView(const TPixelPoint& From, const TPixelPoint& To, std::uint8_t Shift,
                std::string& ErrorText);
  // Evaluates the surface at the picked parameters; an evaluation error
  // reaches the caller.
  bool PickPoint(const TPixelPoint& Pixel, TParameterPair& UV, TVector& P);
  // Every render measures the distances again, from the new vertices to the
  // last centre measured.
  void MeasureDistances(const TVector& Centre);
  // The (u, v) box of the grid cells that the sphere of that radius about
  // the measured centre may meet, kept within the domain; inverted (Low
  // above High) when it meets none.
  void ParameterWindow(TParameterPair& Low, TParameterPair& High, double Radius) const;

  // Mesh rasterisation
  void RasteriseMesh(bool KeepMaps, std::string& ErrorText);
  void FillTriangleFull(Triangle T);
  void FillTriangleFast(Triangle T);
  // N = (P2 - P1) x (P3 - P1) of the triangle P1, P2, P3.
  static TVector TriangleNormal(const TVector& P1, const TVector& P2, const TVector& P3) {
    TVector N;
    CrossProduct(Difference(P2, P1), Difference(P3, P1), N);
    return N;
  }
  // 1 when the eye sees the side of the triangle at P1 away from its
  // TriangleNormal N, else 0.
  static int FacingSide(const TVector& Eye, const TVector& P1, const TVector& N) {
    return DotOfDifference(Eye, P1, N) < 0 ? 1 : 0;
  }
  void ClearShadeMap();
  void ClearDepth();

  // Shading and palettes
  void PlaceLight();
  int FullShade(const SurfaceVertex& vertex) const;
  int FastShade(const SurfaceVertex& vertex) const;
  // The three bytes of the vertex's shade in the palette of a side.
  static TColourBytes PaletteColour(int side, const SurfaceVertex& vertex) {
    const std::uint32_t word = SidePalettes[side][vertex.Shade];
    return {static_cast<int>((word >> 16) & 0xFF), static_cast<int>((word >> 8) & 0xFF),
            static_cast<int>(word & 0xFF)};
  }
  void ApplyPalette(int Side);

  // Depth-tested overlays
  void DrawSegment3D(TCanvas& Canvas, const TVector& P, const TVector& Q, int Step,
                     const TColour& Colour);
  bool ClipSegmentToView(const TRectangle& ViewRect, TVector& P, TVector& Q) const;
  // The pixel at which P is seen, false when P lies outside the view or the
  // surface hides it; a point of the surface itself counts as seen, as the
  // segments' points do.
  bool PointShown(const TVector& P, TPixelPoint& Pixel) const;

  // Rendering at another size
  void RenderToSize(const TRectangle& Rect, std::string& ErrorText);

  // View and pictures
  TRectangle ViewRect;
  TBitmap Bitmap;
  DataBuffer DepthBuffer;
  byteMap ShadeMap;
  int ClipRight = 0, ClipBottom = 0;

  // Parameter domain and grid
  TParameterPair DomainMin, DomainMax, DomainWidth, GridStep;
  int CellsU = 0, CellsV = 0;
  PointDataDeposit Vertices;
  // The point the vertices' Dist2 are measured from, once one is.
  std::optional<TVector> MeasuredCentre;
  double NormalStep = 0;
  // The surface one point at a time, and many points at once: the grid, the
  // box and the normals' retries take the second, which is the first point
  // by point unless RenderSurface was given one of its own.
  TEvaluatePoint EvaluatePoint;
  TEvaluatePoints EvaluatePoints;

  // Bounding box
  TVector BoxMin, BoxMax, BoxSize, BoxCentre;
  double BoxDiagonal = 0;

  // Camera
  TVector Eye, AxisX, AxisY, AxisZ, EyeCoord;
  double Zoom = 0, AbsZoom = 0, Zoom2 = 0;
  TPixelPoint ScreenCentre;
  double OrbitRadius = 0, OrbitRadius2 = 0;
  double TrackballRadius2 = 0;

  // Light
  TVector LightPos, LightDir;

  // Other settings and flags
  std::uint8_t ColourMode = 0;
  double DepthTolerance = 0;
  bool Rendered = false;
  bool MapsValid = false;
  // Counts the calls that may have changed the picture, the camera or the
  // maps, those that failed too. A caller that kept the count of a picture
  // can tell that nothing has touched it since.
  std::uint64_t Revision() const { return Revision_; }

  // Draws the offsets of the retries for singular vertices. SampleGrid seeds
  // it from the clock unless RandomSeed is set, which makes renders
  // reproducible.
  std::mt19937 Random;
  std::optional<std::uint32_t> RandomSeed;

  // The threads that share out sampling, projecting and rasterising; without
  // them all runs on the caller's thread. Pictures, depths, maps and error
  // texts are the same either way. With threads, EvaluatePoint must be safe
  // to call on several of them at once.
  WorkerPool* Workers = nullptr;

 private:
  // Every public function that may write the pixels, the maps or the camera
  // begins here: the count rises before anything is written, so a call that
  // fails half-way counts as well. Measuring the distances writes none of
  // them: it leaves the count alone.
  void BeginChange() { ++Revision_; }
  std::uint64_t Revision_ = 0;

  // Runs Part(k) for k = 0..Parts-1 on the workers, or in order without them.
  void ShareOut(std::size_t Parts, const std::function<void(std::size_t)>& Part) {
    WorkerPool::OrCallerAlone(Workers).Run(Parts, Part);
  }
  // Visit(vertex) for every vertex, the grid rows shared out.
  template <class Visit>
  void ForEachVertex(Visit visit) {
    ShareOut(Vertices.size(), [&](std::size_t i) {
      for (SurfaceVertex& vertex : Vertices[i]) visit(vertex);
    });
  }

  // The four vertices of grid cell (i, j): G[i - 1][j - 1], G[i - 1][j],
  // G[i][j - 1], G[i][j].
  struct TGridCell {
    const SurfaceVertex &G00, &G01, &G10, &G11;
  };
  // Visit(index, cell) for every cell (i, j), index (i - 1) * CellsV +
  // (j - 1), the rows of cells shared out.
  template <class Visit>
  void ForEachCell(Visit visit) {
    ShareOut(CellsU, [&](std::size_t k) {
      const auto& lower = Vertices[k];
      const auto& upper = Vertices[k + 1];
      for (int j = 1; j <= CellsV; ++j)
        visit(k * CellsV + (j - 1), TGridCell{lower[j - 1], lower[j], upper[j - 1], upper[j]});
    });
  }

  // Rows First..Last of the view; none when First > Last.
  struct RowBand {
    int First = 0, Last = -1;
  };
  template <bool Full>
  void FillBands();
  void MeasureCellRows();
  void ClearDepthRows(int First, int Last);
  void ClearBackgroundRows(const TPixelRows& Pixels, int First, int Last);
  std::vector<RowBand> PlanBands(int Rows, int Bands) const;
  void MeasureTriangleNormals();
  void MeasureVertexReach();
  // Fills the triangle's rows that lie in Band; N is its TriangleNormal.
  template <bool Full>
  void FillTriangle(const SurfaceVertex& first, const SurfaceVertex& second, const SurfaceVertex& third,
                    const TVector& N, const TPixelRows& Pixels, RowBand Band);
  // The depth buffer's RecipDepth at a real position, stepped linearly from
  // the nearest sample towards its right and lower neighbours.
  double DepthAt(double x, double y) const;

  // The rows each grid cell spans on the screen, cell (i, j) at
  // (i - 1) * CellsV + (j - 1); kept between rasterisations.
  std::vector<RowBand> CellRows;
  // The columns each cell spans, indexed as CellRows.
  std::vector<int> CellColumns;
  // The TriangleNormal of both triangles of every cell, those of cell (i, j)
  // at 2 ((i - 1) * CellsV + (j - 1)). They depend on the positions alone,
  // which only sampling changes: a drag's rasterisations reuse them.
  // Emptied when the grid is sampled, measured again when it is next drawn.
  std::vector<TVector> TriangleNormals;
  // How far a point of a grid cell around vertex (i, j) may lie from the
  // cell's nearest corner, at i (CellsV + 1) + j. Emptied when the grid is
  // sampled, measured once the sampling succeeds.
  std::vector<float> VertexReach;
};
