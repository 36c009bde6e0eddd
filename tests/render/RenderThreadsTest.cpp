// Rendering with the work shared out among worker threads gives what the
// caller's thread alone gives, bit for bit: pictures, depths, parameters,
// shade maps, vertices and error texts, through draws, drags, full
// rasterisations and printing sizes, and when evaluations fail.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>

#include "FloatingPointFaults.h"
#include "RenderTestSurfaces.h"
#include "WorkerPool.h"

namespace {

constexpr std::uint8_t Rotate = 0, Zoom = ShiftKeyBit, Pan = CtrlKeyBit;

// More threads than most machines have cores, so the view is cut into many
// bands and the grid rows are shared out however the machine schedules.
constexpr unsigned SharingThreads = 5;

// The start-up surface of the program: folds that overlap on the screen.
void FoldedSurface(TVector& P, double u, double v) {
  const double u2 = u * u;
  P = {v * (16 * u2 * u2 * u - 20 * u2 * u + 5 * u), v * (128 * u2 * u2 * u2 * u2 - 256 * u2 * u2 * u2 + 160 * u2 * u2 - 32 * u2), v};
}

void Torus(TVector& P, double u, double v) {
  P = {(2 + std::cos(v)) * std::cos(u), (2 + std::cos(v)) * std::sin(u), std::sin(v)};
}

// Raises the overflow flag past u = 0.5 and the invalid flag past v = 0.5
// without failing: the render reports the fault that ranks first.
void SilentFaults(TVector& P, double u, double v) {
  volatile double x = u > 0.5 ? 1e308 : 1;
  x = x * 10;
  volatile double zero = 0;
  if (v > 0.5) zero = zero / zero;
  P = {u, v, u * v};
}

// Fails with "first" in the rows from u = 0.2 on, near their end and only
// after a while, and with "second" at once in every row past u = 0.5: the
// first failure in grid order is the slow one.
void SlowFirstFailure(TVector& P, double u, double v) {
  if (u > 0.5) throw std::runtime_error("second");
  if (u > 0.2 && v > 0.9) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    throw std::runtime_error("first");
  }
  P = {u, v, u * v};
}

template <class T>
bool SameBits(const TPixelTable<T>& a, const TPixelTable<T>& b) {
  return a.Columns() == b.Columns() && a.Rows() == b.Rows() &&
         (a.Empty() || std::memcmp(a.Row(0), b.Row(0), sizeof(T) * a.Columns() * a.Rows()) == 0);
}

bool SameVertices(const PointDataDeposit& a, const PointDataDeposit& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (std::size_t j = 0; j < a[i].size(); ++j) {
      const SurfaceVertex &p = a[i][j], &q = b[i][j];
      const bool same = p.Shade == q.Shade && std::memcmp(&p.Position, &q.Position, sizeof p.Position) == 0 &&
                        std::memcmp(&p.Screen, &q.Screen, sizeof p.Screen) == 0 &&
                        std::memcmp(&p.Normal, &q.Normal, sizeof p.Normal) == 0;
      if (!same) return false;
    }
  }
  return true;
}

class RenderThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    TPaletteScope::FillTestPalettes();
    Shared.Workers = &Pool;
  }

  // Does the same to both renderers, expects the same outcome and returns
  // the error text.
  template <class Operation>
  std::string Both(const std::string& step, Operation operation) {
    SCOPED_TRACE(step);
    std::string aloneError = "unset", sharedError = "unset";
    operation(Alone, aloneError);
    operation(Shared, sharedError);
    EXPECT_EQ(sharedError, aloneError);
    EXPECT_EQ(Shared.Rendered, Alone.Rendered);
    EXPECT_EQ(Shared.MapsValid, Alone.MapsValid);
    EXPECT_TRUE(Shared.Bitmap.Image() == Alone.Bitmap.Image()) << "pictures differ";
    EXPECT_TRUE(SameBits(Alone.DepthBuffer.RecipDepth, Shared.DepthBuffer.RecipDepth)) << "depths differ";
    EXPECT_TRUE(SameBits(Alone.DepthBuffer.UV, Shared.DepthBuffer.UV)) << "parameters differ";
    EXPECT_TRUE(SameBits(Alone.ShadeMap, Shared.ShadeMap)) << "shade maps differ";
    if (aloneError.empty()) {
      EXPECT_TRUE(SameVertices(Alone.Vertices, Shared.Vertices)) << "vertices differ";
    }
    return aloneError;
  }

  std::string Draw(TParameterPair min, TParameterPair max, const TEvaluatePoint& evaluate, int cells, bool newView) {
    return Both("draw", [&](TRenderSurface& renderer, std::string& error) {
      renderer.RandomSeed = 12345;
      renderer.RenderSurface(ScreenView, min, evaluate, max, cells, cells, 0, newView, newView, error);
    });
  }

  void Drag(TPixelPoint from, TPixelPoint to, std::uint8_t shift) {
    Both("drag", [&](TRenderSurface& renderer, std::string& error) { renderer.DragView(from, to, shift, error); });
  }

  TPaletteScope Palettes;
  WorkerPool Pool{SharingThreads};
  TRenderSurface Alone{ScreenView}, Shared{ScreenView};
};

TEST_F(RenderThreads, DrawsAndDragsGiveTheSamePictures) {
  const TSphereSurface sphere{{0, 0, 0}, 1};
  const struct Case {
    const char* what;
    TParameterPair min, max;
    TEvaluatePoint evaluate;
    int cells;
  } cases[] = {
      {"folds that overlap on the screen, at the finest grid", {-1, -1}, {1, 1}, FoldedSurface, 127},
      {"a torus at the default grid", {-Pi, -Pi}, {Pi, Pi}, Torus, 40},
      {"a sphere whose pole rows need the random retries", sphere.Min(), sphere.Max(), sphere.Evaluate(), 60},
      {"a Moebius band that shows both sides", {0, -1}, {2 * Pi, 1}, MoebiusBand, 50},
      {"the smallest grid", {-1, -1}, {1, 1}, FlatPlane, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Draw(c.min, c.max, c.evaluate, c.cells, true), "");
    Drag({200, 200}, {230, 185}, Rotate);
    Drag({230, 185}, {160, 260}, Rotate);
    Drag({160, 260}, {160, 200}, Zoom);
    Drag({160, 200}, {120, 215}, Pan);
    Both("full rasterisation", [](TRenderSurface& renderer, std::string& error) { renderer.RasteriseMesh(true, error); });
    Both("printing size", [](TRenderSurface& renderer, std::string& error) {
      renderer.RenderToSize({0, 0, 1026, 1026}, error);
    });
    Both("back to the screen", [](TRenderSurface& renderer, std::string& error) {
      renderer.RenderToSize(ScreenView, error);
    });
    Draw(c.min, c.max, c.evaluate, c.cells, false);
  }
}

// Each band clears its own rows before it draws: a redraw that moves the
// surface away leaves neither pixels nor depths of the picture before.
TEST_F(RenderThreads, RedrawsLeaveNothingOfThePictureBefore) {
  const struct Case {
    const char* what;
    TPixelPoint from, to;
    std::uint8_t shift;
  } cases[] = {
      {"a pan that moves the surface half a view to the right", {100, 100}, {300, 120}, Pan},
      {"a zoom out that shrinks the surface", {200, 200}, {200, 450}, Zoom},
      {"a turn that shows the surface from elsewhere", {200, 200}, {320, 150}, Rotate},
  };
  for (TRenderSurface* renderer : {&Alone, &Shared}) {
    SCOPED_TRACE(renderer == &Shared ? "shared among threads" : "on the caller's thread alone");
    renderer->RandomSeed = 12345;
    std::string error;
    renderer->RenderSurface(ScreenView, {-Pi, -Pi}, Torus, {Pi, Pi}, 60, 60, 0, true, true, error);
    ASSERT_EQ(error, "");
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      renderer->DragView(c.from, c.to, c.shift, error);
      ASSERT_EQ(error, "");
      const DataBuffer& depths = renderer->DepthBuffer;
      int stale = 0;
      for (int y = 0; y < depths.Rows(); ++y) {
        for (int x = 0; x < depths.Columns(); ++x) {
          const bool inView = x < ScreenView.Right && y < ScreenView.Bottom;
          const bool drawn = depths.At(x, y).RecipDepth != 0;
          const bool background = renderer->Bitmap.Pixel(x, y) == TestBackground;
          if (inView ? drawn == background : drawn) ++stale;
        }
      }
      EXPECT_EQ(stale, 0);
    }
  }
}

TEST_F(RenderThreads, FailuresGiveTheSameMessage) {
  const struct Case {
    const char* what;
    TEvaluatePoint evaluate;
    const char* message;
  } cases[] = {
      {"the first failure in grid order wins, though a later one comes sooner", SlowFirstFailure, "first"},
      {"flags raised without a failure report the fault that ranks first", SilentFaults, InvalidOperationText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Draw({-1, -1}, {1, 1}, FlatPlane, 40, true), "");
    EXPECT_EQ(Draw({-1, -1}, {1, 1}, c.evaluate, 40, false), c.message);
  }
}

}  // namespace
