// Shades, side palettes, recolouring and depth-tested overlays.
#include <gtest/gtest.h>

#include "RenderTestSurfaces.h"

namespace {

// Renders surfaces of known geometry into a 400 by 400 view and compares shade indices, shade-map
// words and pixels with values worked out by hand. The fixture saves the global side palettes when
// it is built, overwrites them with recognisable ramps in SetUp and puts them back when it is
// destroyed, so tests may change them freely. A derived fixture starts from a rendered sphere,
// whose depths then decide which parts of the overlay segments show.
class RenderShading : public ::testing::Test {
 protected:
  TPaletteScope Palettes;
  TRenderSurface Renderer{ScreenView};
  void SetUp() override { TPaletteScope::FillTestPalettes(); }
};

// Eye on the z axis, light straight down from above the eye.
void LookDownTheZAxis(TRenderSurface& renderer) {
  renderer.Eye = {0, 0, 10};
  renderer.LightDir = {0, 0, -1};
}

TEST_F(RenderShading, ShadeIndicesOfTypicalVertices) {
  LookDownTheZAxis(Renderer);
  struct Case {
    const char* what;
    TVector normal;
    int full, fast;
  };
  // The last normal is longer than any unit vector can be, which marks it as no normal. Full
  // shading still gives it an index, 305, while fast shading gives 0, the entry that holds the
  // background.
  const Case cases[] = {
      {"facing eye and light", {0, 0, 1}, 509, 509},
      {"facing away: both sides are lit alike", {0, 0, -1}, 509, 509},
      {"edge-on to eye and light", {1, 0, 0}, 102, 127},
      {"no normal", {2, 0.3, 0.4}, 305, 0},
  };
  for (const Case& c : cases) {
    SurfaceVertex vertex;
    vertex.Normal = c.normal;
    EXPECT_EQ(Renderer.FullShade(vertex), c.full) << c.what;
    EXPECT_EQ(Renderer.FastShade(vertex), c.fast) << c.what;
  }
}

TEST_F(RenderShading, SphereVerticesCarryTheirTrueNormalsAndShades) {
  // On the unit sphere around the origin Xu x Xv = cos v P: the normal is
  // the point itself.
  const TSphereSurface sphere{{0, 0, 0}, 1};
  ASSERT_EQ(Render(Renderer, sphere.Min(), sphere.Max(), sphere.Evaluate()), "");
  int compared = 0;
  for (const auto& row : Renderer.Vertices) {
    // The pole columns are singular: their normals come from the retries.
    for (std::size_t j = 1; j + 1 < row.size(); ++j) {
      const SurfaceVertex& vertex = row[j];
      EXPECT_NEAR(Distance(vertex.Normal, vertex.Position), 0, 1e-3) << vertex.U << ", " << vertex.V;
      // Copying the vertex keeps its position, so the two shades can differ through the normal
      // alone.
      SurfaceVertex analytic = vertex;
      analytic.Normal = vertex.Position;
      EXPECT_NEAR(vertex.Shade, Renderer.FullShade(analytic), 1) << vertex.U << ", " << vertex.V;
      ++compared;
    }
  }
  // 40 cells make 41 vertices each way, and leaving out the two pole columns gives 41 rows of 39.
  // The count also catches an empty grid, for which the loops would pass without checking
  // anything.
  EXPECT_EQ(compared, 41 * 39);
}

TEST_F(RenderShading, LightSitsAboveAndLeftOfTheEye) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane), "");
  const TVector offset = {Renderer.LightPos.x - Renderer.Eye.x, Renderer.LightPos.y - Renderer.Eye.y,
                          Renderer.LightPos.z - Renderer.Eye.z};
  // The light is shifted by the same amount along both screen axes: with the box centre 10 away
  // from the eye, by -3 along each. Screen y grows downwards, so the negative sign there means
  // above.
  const double reach = 0.3 * Distance(Renderer.BoxCentre, Renderer.Eye);
  EXPECT_NEAR(DotProduct(offset, Renderer.AxisX), -reach, 1e-12);
  EXPECT_NEAR(DotProduct(offset, Renderer.AxisY), -reach, 1e-12);
  EXPECT_NEAR(DotProduct(offset, Renderer.AxisZ), 0, 1e-12);
  EXPECT_NEAR(Norm(Renderer.LightDir), 1, 1e-12);
}

TEST_F(RenderShading, MoebiusBandShowsBothSidePalettes) {
  ASSERT_EQ(Render(Renderer, {0, -1}, {2 * Pi, 1}, MoebiusBand), "");
  int grey = 0, red = 0, other = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const TPixelWord p = Renderer.Bitmap.Pixel(x, y);
      const int r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // The background has red 32, green 192 and blue 64, which fits neither ramp, so it must be
      // skipped before the pixels are sorted by colour.
      if (p == TestBackground) continue;
      if (r == g && g == b) {
        ++grey;
        // The top bit of a shade-map word is the side and the low 15 bits are the shade index, so
        // a grey pixel must carry side 0.
        EXPECT_EQ(Renderer.ShadeMap.At(x, y) >> 15, 0) << x << "," << y;
      } else if (g == 0 && b == 0) {
        ++red;
        EXPECT_EQ(Renderer.ShadeMap.At(x, y) >> 15, 1) << x << "," << y;
      } else {
        ++other;
      }
    }
  }
  // Without these lower bounds the test would also pass on a picture that shows one side or
  // nothing at all.
  EXPECT_GT(grey, 1000);
  EXPECT_GT(red, 1000);
  EXPECT_EQ(other, 0);
}

TEST_F(RenderShading, PlaneSeenFromAboveUsesOnlyTheObversePalette) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane), "");
  // Background words are 0 and so have a clear side bit too, which lets the loop run over the
  // whole view without skipping them.
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(Renderer.ShadeMap.At(x, y) >> 15, 0) << x << "," << y;
}

TEST_F(RenderShading, RecolouringFollowsEachPixelsShadeAndSide) {
  ASSERT_EQ(Render(Renderer, {0, -1}, {2 * Pi, 1}, MoebiusBand), "");
  // With linear ramps the interpolated colour and the colour of the
  // interpolated shade differ by rounding only.
  const QImage rendered = Renderer.Bitmap.Image().copy();
  Renderer.ApplyPalette(0);
  int differing = 0;
  for (int y = 0; y < 400; ++y) {
    for (int x = 0; x < 400; ++x) {
      const QColor a = rendered.pixelColor(x, y), b = Renderer.Bitmap.Image().pixelColor(x, y);
      ASSERT_LE(std::abs(a.red() - b.red()), 1) << x << "," << y;
      ASSERT_LE(std::abs(a.green() - b.green()), 1) << x << "," << y;
      differing += a != b;
    }
  }
  EXPECT_LT(differing, 400 * 400 / 4);

  // A new reverse palette and background take over their pixels only.
  const std::uint32_t newBackground = 0x00102030;
  // Entry 0 is left out because it holds the background, set for both sides on the next line.
  for (int k = 1; k < PaletteSize; ++k) SidePalettes[1][k] = 0x000001u * (k / 2);
  SidePalettes[0][0] = SidePalettes[1][0] = newBackground;
  Renderer.ApplyPalette(1);
  // The loops go two pixels past the view on each axis, so the margin of the bitmap must follow
  // the new background as well.
  for (int y = 0; y < 402; ++y) {
    for (int x = 0; x < 402; ++x) {
      const std::uint16_t w = Renderer.ShadeMap.At(x, y);
      // For example, 0x80C8 is side 1 with shade 200 and becomes 0x000064, while 0x00C8 is side 0
      // and stays 0x646464. Zero is tested first, since it would otherwise be read as shade 0 of
      // the grey ramp and expected black.
      const TPixelWord expected = w == 0 ? newBackground : (w >> 15) ? 0x000001u * ((w & 0x7FFF) / 2) : GreyLevel(w & 0x7FFF);
      ASSERT_EQ(Renderer.Bitmap.Pixel(x, y), expected) << x << "," << y;
    }
  }
  EXPECT_EQ(Renderer.Bitmap.Canvas().Brush.Color, ColourOfPixel(newBackground));
}

TEST_F(RenderShading, NoVertexNormalTakesTheBackgroundAfterADrag) {
  // A degenerate surface: a line, so no vertex has a normal.
  // A degenerate surface, a straight line: no vertex has a normal.
  auto line = [](TVector& P, double u, double v) { P = {u + v, 2 * (u + v), 3 * (u + v)}; };
  // Both partial derivatives are (1, 2, 3), so their cross product vanishes at each of the 5 by 5
  // vertices.
  ASSERT_EQ(Render(Renderer, {0, 0}, {1, 1}, line, 4), "");
  for (const auto& row : Renderer.Vertices)
    for (const auto& vertex : row) EXPECT_EQ(vertex.Shade, 305);
  std::string error;
  // Dragging from a point to itself gives no movement, yet the vertices are shaded again, this
  // time with the fast shade's 0 instead of 305.
  Renderer.DragView({200, 200}, {200, 200}, 0, error);
  for (const auto& row : Renderer.Vertices)
    for (const auto& vertex : row) EXPECT_EQ(vertex.Shade, 0);
}

// Overlays: the equator of a sphere drawn as depth-tested segments.
class RenderOverlay : public RenderShading {
 protected:
  // A surface facing eye and light has shade 509, which the grey ramp turns into 0xFEFEFE, so
  // white still stands apart from it.
  static constexpr TPixelWord White = 0xFFFFFF;
  TSphereSurface Sphere{{0, 0, 0}, 1};
  void SetUp() override {
    // The palettes must be filled before the sphere is rendered, as its pixels take their colours
    // from them.
    RenderShading::SetUp();
    ASSERT_EQ(Render(Renderer, Sphere.Min(), Sphere.Max(), Sphere.Evaluate()), "");
  }
  TVector Equator(int k, int count) const {
    const double t = 2 * Pi * k / count;
    return {std::cos(t), std::sin(t), 0};
  }
  // White within one pixel of the projection of P.
  bool WhiteNear(const TVector& P) {
    double q, xy[2];
    // P has to project well inside the bitmap, because the pixel coordinates are used below
    // without a range check.
    Renderer.ProjectToPixel(P, q, xy);
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (Renderer.Bitmap.Pixel(int(xy[0]) + dx, int(xy[1]) + dy) == White) return true;
    return false;
  }
};

TEST_F(RenderOverlay, CurveOnTheSurfaceShowsInFrontAndHidesBehind) {
  const int count = 240;
  for (int k = 0; k < count; ++k)
    Renderer.DrawSegment3D(Renderer.Bitmap.Canvas(), Equator(k, count), Equator(k + 1, count), 4, ColourOfPixel(White));
  int front = 0, back = 0;
  for (int k = 0; k < count; ++k) {
    const TVector P = Equator(k, count);
    TVector toEye = {Renderer.Eye.x - P.x, Renderer.Eye.y - P.y, Renderer.Eye.z - P.z};
    Normalize(toEye);
    const double facing = DotProduct(toEye, P);  // the sphere's normal at P is P
    // The cosine limits leave out points within about 12 degrees of the silhouette, where front
    // and back lie too close on the screen to expect a definite result.
    if (facing > 0.2) {
      EXPECT_TRUE(WhiteNear(P)) << "front point " << k << " hidden";
      ++front;
    } else if (facing < -0.2) {
      EXPECT_FALSE(WhiteNear(P)) << "back point " << k << " shown";
      ++back;
    }
  }
  EXPECT_GT(front, 50);
  EXPECT_GT(back, 50);
}

TEST_F(RenderOverlay, SegmentsOverTheBackgroundAndOutsideTheView) {
  // Far in front of the sphere, over the background: drawn whole.
  TVector R;
  Renderer.PixelRay(R, {20, 20});
  // Solves Eye.z + s * R.z = 3 for s. The sphere reaches only to z = 1, so the segment passes
  // clear of it.
  const double s = (3 - Renderer.Eye.z) / R.z;
  const TVector left = {Renderer.Eye.x + s * R.x, Renderer.Eye.y + s * R.y, 3};
  Renderer.PixelRay(R, {120, 20});
  const TVector right = {Renderer.Eye.x + s * R.x, Renderer.Eye.y + s * R.y, 3};
  Renderer.DrawSegment3D(Renderer.Bitmap.Canvas(), left, right, 4, ColourOfPixel(White));
  int white = 0;
  // The segment spans columns 20 to 120, which is 101 pixels; asking for 99 allows one to be lost
  // at each end.
  for (int x = 15; x < 125; ++x) white += Renderer.Bitmap.Pixel(x, 20) == White;
  EXPECT_GE(white, 99);

  // Wholly outside the view: nothing is drawn anywhere.
  const QImage before = Renderer.Bitmap.Image().copy();
  Renderer.PixelRay(R, {-300, 50});
  const TVector outA = {Renderer.Eye.x + s * R.x, Renderer.Eye.y + s * R.y, 3};
  Renderer.PixelRay(R, {-300, 350});
  const TVector outB = {Renderer.Eye.x + s * R.x, Renderer.Eye.y + s * R.y, 3};
  Renderer.DrawSegment3D(Renderer.Bitmap.Canvas(), outA, outB, 4, ColourOfPixel(White));
  EXPECT_EQ(Renderer.Bitmap.Image(), before);
}

TEST_F(RenderOverlay, ClippingKeepsThePartInsideTheView) {
  // Points at a fixed depth seen at given pixels.
  auto at = [&](double x, double y) {
    TVector R;
    Renderer.PixelRay(R, {0, 0});
    // Steps from the ray of pixel (0, 0) along the screen axes, x and y counting pixels, which
    // also reaches positions outside the view.
    R = {R.x + (x * Renderer.AxisX.x + y * Renderer.AxisY.x), R.y + (x * Renderer.AxisX.y + y * Renderer.AxisY.y),
         R.z + (x * Renderer.AxisX.z + y * Renderer.AxisY.z)};
    // Any point along a ray projects to the same pixel, so the factor 0.5 sets the depth without
    // moving the point on the screen.
    return TVector{Renderer.Eye.x + 0.5 * R.x, Renderer.Eye.y + 0.5 * R.y, Renderer.Eye.z + 0.5 * R.z};
  };
  struct Case {
    const char* what;
    double x1, y1, x2, y2;
    bool visible;
    double cx1, cy1, cx2, cy2;  // projected clipped ends, exchanged
  };
  // The clipped ends lie at 1 and 398, not at 0 and 400, which is why the vertical at x = 399 is
  // invisible. Where an end is cut, the two come back swapped: 100 to 500 returns as 398 to 100,
  // whereas the segment that lies inside keeps its order.
  const Case cases[] = {
      {"inside", 50, 60, 300, 310, true, 50, 60, 300, 310},
      {"across the right edge", 100, 100, 500, 100, true, 398, 100, 100, 100},
      {"across left and top", -50, -50, 200, 200, true, 200, 200, 1, 1},
      {"wholly right", 450, 10, 600, 300, false, 0, 0, 0, 0},
      {"vertical beside the view", 399, -10, 399, 500, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    // P and Q cannot be const, since clipping moves them in place; the projections below read the
    // moved ends.
    TVector P = at(c.x1, c.y1), Q = at(c.x2, c.y2);
    ASSERT_EQ(Renderer.ClipSegmentToView(ScreenView, P, Q), c.visible) << c.what;
    if (!c.visible) continue;
    const TScreenPoint p = Renderer.Project(P), q = Renderer.Project(Q);
    EXPECT_NEAR(p.x, c.cx1, 1e-6) << c.what;
    EXPECT_NEAR(p.y, c.cy1, 1e-6) << c.what;
    EXPECT_NEAR(q.x, c.cx2, 1e-6) << c.what;
    EXPECT_NEAR(q.y, c.cy2, 1e-6) << c.what;
  }
}

}  // namespace
