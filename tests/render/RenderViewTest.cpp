// Dragging the view, picking, rendering at another size, and failures.
#include <gtest/gtest.h>

#include <stdexcept>

#include "FloatingPointFaults.h"
#include "RenderTestSurfaces.h"

namespace {

constexpr std::uint8_t Rotate = 0, Zoom = ShiftKeyBit, Pan = CtrlKeyBit;

class RenderView : public ::testing::Test {
 protected:
  TPaletteScope Palettes;
  TRenderSurface Renderer{ScreenView};
  TSphereSurface Sphere{{0, 0, 0}, 1};
  void SetUp() override { TPaletteScope::FillTestPalettes(); }
  void RenderSphere() { ASSERT_EQ(Render(Renderer, Sphere.Min(), Sphere.Max(), Sphere.Evaluate()), ""); }
  std::string Drag(TPixelPoint from, TPixelPoint to, std::uint8_t shift) {
    std::string error;
    Renderer.DragView(from, to, shift, error);
    return error;
  }
};

TEST_F(RenderView, NeverDrawnRendererShowsNothingAndIgnoresTheView) {
  EXPECT_EQ(Renderer.Bitmap.Width(), 402);
  EXPECT_EQ(Renderer.Bitmap.Height(), 402);
  EXPECT_EQ(Renderer.ShadeMap.Columns(), 402);
  EXPECT_EQ(Renderer.ShadeMap.Rows(), 402);
  TParameterPair uv{7, 7};
  TVector P{7, 7, 7};
  EXPECT_FALSE(Renderer.PickPoint({200, 200}, uv, P));
  EXPECT_EQ(uv.u, 7);
  EXPECT_EQ(Drag({100, 100}, {150, 120}, Pan), "");
  EXPECT_EQ(Renderer.ScreenCentre.x, 0);
  std::string error = "stale";
  Renderer.RenderToSize({0, 0, 1026, 1026}, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Renderer.Bitmap.Width(), 402);
  // Without a camera and a depth buffer an overlay draws nothing, and safely.
  const QImage before = Renderer.Bitmap.Image().copy();
  Renderer.DrawSegment3D(Renderer.Bitmap.Canvas(), {0, 0, 0}, {1, 1, 1}, 4, ColourOfPixel(0xFFFFFF));
  EXPECT_EQ(Renderer.Bitmap.Image(), before);
}

TEST_F(RenderView, PanMovesEveryPixelByExactlyTheMouseStep) {
  RenderSphere();
  // A drag turns the shades into eye-only shades; a pan by nothing gives the
  // picture to compare with.
  std::string error;
  EXPECT_EQ(Drag({100, 100}, {100, 100}, Pan), "");
  Renderer.RasteriseMesh(true, error);
  const QImage before = Renderer.Bitmap.Image().copy();
  const DataBuffer depthBefore = Renderer.DepthBuffer;
  EXPECT_EQ(Drag({100, 100}, {110, 95}, Pan), "");
  Renderer.RasteriseMesh(true, error);
  ASSERT_EQ(error, "");
  int moved = 0, mismatches = 0;
  for (int y = 5; y < 400; ++y) {
    for (int x = 0; x < 390; ++x) {
      const DepthSample& was = depthBefore.At(x, y);
      const DepthSample& now = Renderer.DepthBuffer.At(x + 10, y - 5);
      mismatches += before.pixel(x, y) != Renderer.Bitmap.Image().pixel(x + 10, y - 5);
      // The stepped arithmetic starts from other whole pixels: equal up to rounding.
      EXPECT_NEAR(now.RecipDepth, was.RecipDepth, 1e-12 * was.RecipDepth);
      if (was.RecipDepth > 0) {
        EXPECT_NEAR(now.U, was.U, 1e-12);
        EXPECT_NEAR(now.V, was.V, 1e-12);
      }
      moved += was.RecipDepth > 0;
    }
  }
  EXPECT_EQ(mismatches, 0);
  EXPECT_GT(moved, 10000);
}

TEST_F(RenderView, ZoomStepsAndTheirLimits) {
  RenderSphere();
  const double fitted = Renderer.Zoom;
  EXPECT_EQ(Drag({200, 200}, {200, 150}, Zoom), "");
  EXPECT_NEAR(Renderer.Zoom, fitted * 1.1, 1e-9 * fitted);
  struct Case {
    double zoom;
    int toY;  // from y = 200
    double expected;
  };
  const Case cases[] = {
      {1.0, 250, 1.0},          // at the lower limit a shrinking step is refused
      {1.2, 300, 1.2 * 0.8},    // the step that crosses the limit is applied whole
      {1.0, 150, 1.1},          // enlarging from the limit is allowed
      {10000, 150, 10000},      // at the upper limit an enlarging step is refused
      {9999, 150, 9999 * 1.1},
      {10000, 250, 9000},
      {500, 700, 500},          // a factor of zero is refused
      {500, 800, 500},          // and so is a negative one
  };
  for (const Case& c : cases) {
    Renderer.Zoom = c.zoom;
    Renderer.AbsZoom = c.zoom;
    Renderer.Zoom2 = c.zoom * c.zoom;
    Drag({200, 200}, {200, c.toY}, Zoom);
    EXPECT_NEAR(Renderer.Zoom, c.expected, 1e-9 * c.expected) << c.zoom << " to y " << c.toY;
  }
}

TEST_F(RenderView, CtrlWithShiftPans) {
  RenderSphere();
  const double zoom = Renderer.Zoom;
  Drag({200, 200}, {230, 170}, Pan | Zoom);
  EXPECT_EQ(Renderer.ScreenCentre.x, 230);
  EXPECT_EQ(Renderer.ScreenCentre.y, 170);
  EXPECT_EQ(Renderer.Zoom, zoom);
}

TEST_F(RenderView, RotationTurnsTheTrackballPointWithTheMouse) {
  RenderSphere();
  const TVector eye = Renderer.Eye, axisZ = Renderer.AxisZ;
  Drag({200, 200}, {200, 200}, Rotate);
  EXPECT_NEAR(Distance(Renderer.AxisZ, axisZ), 0, 1e-12);
  EXPECT_NEAR(Distance(Renderer.Eye, eye), 0, 1e-12);

  const TPixelPoint from = {180, 210}, to = {230, 190};
  TVector grabbed;
  Renderer.TrackballVector(from, grabbed);
  EXPECT_EQ(Drag(from, to, Rotate), "");
  TVector underMouse;
  Renderer.TrackballVector(to, underMouse);
  EXPECT_NEAR(Distance(underMouse, grabbed), 0, 1e-9);
  // The eye stays on its orbit and the frame stays orthonormal.
  EXPECT_NEAR(Distance(Renderer.Eye, Renderer.BoxCentre), Renderer.OrbitRadius, 1e-9);
  TVector zx;
  CrossProduct(Renderer.AxisZ, Renderer.AxisX, zx);
  EXPECT_NEAR(Distance(zx, Renderer.AxisY), 0, 1e-12);
  EXPECT_NEAR(Norm(Renderer.AxisX), 1, 1e-12);
}

TEST_F(RenderView, PickingFindsTheSurfaceOnlyOnAFullPicture) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane), "");
  TParameterPair uv;
  TVector P;
  ASSERT_TRUE(Renderer.PickPoint({200, 200}, uv, P));
  EXPECT_EQ(P.x, uv.u);
  EXPECT_EQ(P.y, uv.v);
  const TPixelPoint misses[] = {{0, 0}, {400, 200}, {200, 400}, {-1, 200}};
  for (const TPixelPoint& pixel : misses) EXPECT_FALSE(Renderer.PickPoint(pixel, uv, P)) << pixel.x << "," << pixel.y;

  // During a drag the maps belong to an older picture.
  Drag({200, 200}, {210, 205}, Rotate);
  EXPECT_FALSE(Renderer.PickPoint({200, 200}, uv, P));
  std::string error;
  Renderer.RasteriseMesh(true, error);
  EXPECT_TRUE(Renderer.PickPoint({200, 200}, uv, P));
}

TEST_F(RenderView, PickedParametersStayInsideTheDomain) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane), "");
  TParameterPair& sample = Renderer.DepthBuffer.UV.At(200, 200);
  struct Case {
    double u, v, expectedU, expectedV;
  };
  const Case cases[] = {{-1.5, 0.25, -1 + 1e-10, 0.25}, {0.5, 1.25, 0.5, 1 - 1e-10}, {3, -3, 1 - 1e-10, -1 + 1e-10}};
  for (const Case& c : cases) {
    sample = {c.u, c.v};
    TParameterPair uv;
    TVector P;
    ASSERT_TRUE(Renderer.PickPoint({200, 200}, uv, P));
    EXPECT_EQ(uv.u, c.expectedU);
    EXPECT_EQ(uv.v, c.expectedV);
  }
}

// The window holds the vertices nearer to the centre than the radius plus
// half the diagonal of the cells around them, widened by one grid step and
// cut to the domain: every cell the sphere may meet. On the plane at grid 20
// the cells are 0.1 wide, half their diagonal 0.0707.
TEST_F(RenderView, ParameterWindowHoldsEveryCellTheSphereMayMeet) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane, 20), "");
  const struct {
    const char* what;
    TVector centre;
    double radius;
    TParameterPair low, high;
  } cases[] = {
      {"vertices from 0.2 to 0.8 along the axes through the centre",
       {0.5, 0.5, 0}, 0.25, {0.1, 0.1}, {0.9, 0.9}},
      {"a sphere inside one cell, nearer to none of its corners than its radius",
       {0.55, 0.55, 0}, 0.05, {0.4, 0.4}, {0.7, 0.7}},
      {"a sphere beyond a corner of the domain", {0.9, -0.9, 0}, 0.3, {0.5, -1}, {1, -0.5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Renderer.MeasureDistances(c.centre);
    TParameterPair low, high;
    Renderer.ParameterWindow(low, high, c.radius);
    EXPECT_NEAR(low.u, c.low.u, 1e-12);
    EXPECT_NEAR(low.v, c.low.v, 1e-12);
    EXPECT_NEAR(high.u, c.high.u, 1e-12);
    EXPECT_NEAR(high.v, c.high.v, 1e-12);
  }
  Renderer.MeasureDistances({5, 5, 5});
  TParameterPair low, high;
  Renderer.ParameterWindow(low, high, 1);
  EXPECT_EQ(low.u, 1e10 - 0.1);
  EXPECT_EQ(high.v, -1e10 + 0.1);
}

// A render with the camera kept measures the new vertices from the centre
// measured before: the window follows the surface.
TEST_F(RenderView, ParameterWindowFollowsTheSurfaceRenderedAgain) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane, 20), "");
  Renderer.MeasureDistances({0.5, 0.5, 0});
  std::string error;
  const auto shiftedPlane = [](TVector& P, double u, double v) { P = {u + 0.5, v, 0}; };
  Renderer.RenderSurface(ScreenView, {-1, -1}, shiftedPlane, {1, 1}, 20, 20, 0, false, false, error);
  ASSERT_EQ(error, "");
  TParameterPair low, high;
  Renderer.ParameterWindow(low, high, 0.25);
  EXPECT_NEAR(low.u, -0.4, 1e-12);
  EXPECT_NEAR(high.u, 0.4, 1e-12);
  EXPECT_NEAR(low.v, 0.1, 1e-12);
}

TEST_F(RenderView, RenderToSizeRedrawsTheKeptGridWithoutEvaluating) {
  int evaluations = 0;
  auto counting = [&, evaluate = Sphere.Evaluate()](TVector& P, double u, double v) {
    ++evaluations;
    evaluate(P, u, v);
  };
  ASSERT_EQ(Render(Renderer, Sphere.Min(), Sphere.Max(), counting), "");
  evaluations = 0;
  std::string error;
  Renderer.RenderToSize({0, 0, 1026, 1026}, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(evaluations, 0);
  EXPECT_EQ(Renderer.Bitmap.Width(), 1028);
  EXPECT_EQ(Renderer.Bitmap.Height(), 1028);
  EXPECT_EQ(Renderer.ScreenCentre.x, 513);
  EXPECT_GT(Renderer.DepthBuffer.At(513, 513).RecipDepth, 0);
  EXPECT_NE(Renderer.Bitmap.Pixel(513, 513), TestBackground);

  Renderer.RenderToSize(ScreenView, error);
  EXPECT_EQ(error, "");
  EXPECT_EQ(Renderer.Bitmap.Width(), 402);
  EXPECT_EQ(Renderer.DepthBuffer.Columns(), 1028);
  TParameterPair uv;
  TVector P;
  EXPECT_TRUE(Renderer.PickPoint({200, 200}, uv, P));
}

TEST_F(RenderView, EvaluationFailureEndsTheRenderWithItsMessage) {
  // Fails just beyond the upper u limit, which only the normals reach.
  auto failing = [](TVector& P, double u, double v) {
    if (u > 1) throw std::runtime_error("Cannot evaluate here");
    P = {u, v, u * v};
  };
  EXPECT_EQ(Render(Renderer, {-1, -1}, {1, 1}, failing), "Cannot evaluate here");
  EXPECT_FALSE(Renderer.Rendered);
  TParameterPair uv;
  TVector P;
  EXPECT_FALSE(Renderer.PickPoint({200, 200}, uv, P));
  const TVector eye = Renderer.Eye;
  const TPixelPoint centre = Renderer.ScreenCentre;
  EXPECT_EQ(Drag({200, 200}, {250, 180}, Rotate), "");
  EXPECT_EQ(Drag({200, 200}, {250, 180}, Pan), "");
  EXPECT_EQ(Distance(Renderer.Eye, eye), 0);
  EXPECT_EQ(Renderer.ScreenCentre.x, centre.x);
}

TEST_F(RenderView, FailureDroppedByTheNormalRetriesLeavesNoFault) {
  // Singular along the top edge v = 1, where the retries look for normals
  // a little beyond it; there the formula overflows, as a formula with a
  // pole just outside the domain does.
  const double h = std::hypot(2.0, 1.0) / std::hypot(400.0, 400.0);
  auto poleBeyondTheEdge = [h](TVector& P, double u, double v) {
    if (v > 1 + 1.5 * h) {
      volatile double big = 1e308;
      big = big * 10;
      throw FloatingPointFault(OverflowText);
    }
    P = {u, std::pow(v - 1, 5), 0};
  };
  EXPECT_EQ(Render(Renderer, {-1, 0}, {1, 1}, poleBeyondTheEdge), "");
  EXPECT_TRUE(Renderer.Rendered);
  EXPECT_GT(Renderer.DepthBuffer.At(200, 200).RecipDepth, 0);
}

// A surface whose every point is one has no size to fit a camera to.
TEST_F(RenderView, ConstantSurfaceIsASinglePoint) {
  auto constant = [](TVector& P, double, double) { P = {1, 2, 3}; };
  EXPECT_EQ(Render(Renderer, {0, 0}, {1, 1}, constant), SinglePointMessage);
  EXPECT_FALSE(Renderer.Rendered);
}

// What a renderer keeps of one surface between its drags must not outlive
// it: another surface drawn and dragged on the same grid, or on one of
// another shape, looks as it does on a renderer that never drew before.
TEST_F(RenderView, ASurfaceDrawnAfterAnotherLooksAsOnAFreshRenderer) {
  const struct Case {
    const char* what;
    int firstCells, secondCells;
  } cases[] = {{"on the same grid", 40, 40}, {"on a grid of another size", 30, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRenderSurface used{ScreenView}, fresh{ScreenView};
    ASSERT_EQ(Render(used, Sphere.Min(), Sphere.Max(), Sphere.Evaluate(), c.firstCells), "");
    ASSERT_EQ(Render(used, {0, -1}, {2 * Pi, 1}, MoebiusBand, c.secondCells), "");
    ASSERT_EQ(Render(fresh, {0, -1}, {2 * Pi, 1}, MoebiusBand, c.secondCells), "");
    EXPECT_EQ(used.Bitmap.Image(), fresh.Bitmap.Image());
    std::string error;
    for (TRenderSurface* renderer : {&used, &fresh}) renderer->DragView({200, 200}, {240, 170}, Rotate, error);
    EXPECT_EQ(used.Bitmap.Image(), fresh.Bitmap.Image());
  }
}

TEST_F(RenderView, SingularPoleLineStillDraws) {
  RenderSphere();
  // The pole rows have Xu = 0; the retries find normals beside them.
  for (const auto& row : Renderer.Vertices) {
    const SurfaceVertex& pole = row.back();
    EXPECT_LT(pole.Normal.x, 1.5);
    EXPECT_NEAR(Norm(pole.Normal), 1, 1e-12);
  }
  // The same seed gives the same picture.
  TRenderSurface again{ScreenView};
  ASSERT_EQ(Render(again, Sphere.Min(), Sphere.Max(), Sphere.Evaluate()), "");
  EXPECT_EQ(again.Bitmap.Image(), Renderer.Bitmap.Image());
}

TEST_F(RenderView, ViewsWithoutPixelsDrawNothingAndLeaveTheRendererWhole) {
  // Made for a view of no pixels, the renderer draws once it gets a real one.
  TRenderSurface renderer{{0, 0, -2, -2}};
  ASSERT_EQ(Render(renderer, {-1, -1}, {1, 1}, FlatPlane), "");
  EXPECT_EQ(renderer.Bitmap.Width(), 402);
  EXPECT_GT(renderer.DepthBuffer.At(200, 200).RecipDepth, 0);
  EXPECT_NE(renderer.Bitmap.Pixel(200, 200), TestBackground);

  const TRectangle empties[] = {{0, 0, -2, -2}, {0, 0, -5, 400}, {0, 0, 400, -5}, {0, 0, 0, 0}};
  for (const TRectangle& empty : empties) {
    std::string error;
    // Printing at such a size and back again.
    renderer.RenderToSize(empty, error);
    renderer.RenderToSize(ScreenView, error);
    EXPECT_EQ(renderer.Bitmap.Width(), 402) << empty.Right << " x " << empty.Bottom;
    EXPECT_GT(renderer.DepthBuffer.At(200, 200).RecipDepth, 0) << empty.Right << " x " << empty.Bottom;
    // Drawn into such a view there is no pixel to write, whatever its
    // arithmetic makes of the view.
    renderer.RenderSurface(empty, {-1, -1}, FlatPlane, {1, 1}, 4, 4, 0, true, true, error);
    renderer.ApplyPalette(0);
    ASSERT_EQ(Render(renderer, {-1, -1}, {1, 1}, FlatPlane), "");
    TRenderSurface made{empty};
    made.RenderSurface(empty, {-1, -1}, FlatPlane, {1, 1}, 4, 4, 0, true, true, error);
    auto expectEvery = [&](TPixelWord pixel) {
      for (int y = 0; y < made.Bitmap.Height(); ++y)
        for (int x = 0; x < made.Bitmap.Width(); ++x)
          EXPECT_EQ(made.Bitmap.Pixel(x, y), pixel) << empty.Right << " x " << empty.Bottom << " at " << x << "," << y;
    };
    expectEvery(0);
    made.ApplyPalette(0);
    expectEvery(TestBackground);
  }
}

TEST_F(RenderView, SmallestGridDrawsTwoTriangles) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane, 1), "");
  EXPECT_EQ(Renderer.Vertices.size(), 2u);
  EXPECT_EQ(Renderer.Vertices[0].size(), 2u);
  EXPECT_GT(Renderer.DepthBuffer.At(200, 200).RecipDepth, 0);
  EXPECT_NEAR(Renderer.DepthTolerance, 2 / Pi * std::atan(0.5), 1e-15);
}

}  // namespace
