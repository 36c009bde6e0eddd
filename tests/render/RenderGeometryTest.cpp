// The camera and the depth buffer checked against geometry computed here:
// ray-sphere and ray-plane intersections along the viewing rays.
#include <gtest/gtest.h>

#include <set>

#include "RenderTestSurfaces.h"

namespace {

TVector Minus(const TVector& a, const TVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVector Plus(const TVector& a, const TVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVector Times(const TVector& a, double s) { return {a.x * s, a.y * s, a.z * s}; }

class RenderGeometry : public ::testing::Test {
 protected:
  TPaletteScope Palettes;
  TRenderSurface Renderer{ScreenView};
  void SetUp() override { TPaletteScope::FillTestPalettes(); }
};

TEST_F(RenderGeometry, SphereDepthMatchesRaySphereIntersection) {
  const TSphereSurface sphere{{1, -2, 0.5}, 2};
  const int cells = 40;
  ASSERT_EQ(Render(Renderer, sphere.Min(), sphere.Max(), sphere.Evaluate(), cells), "");
  // The mesh lies inside the sphere by at most the sagitta of a cell's diagonal.
  const double cellAngle = std::hypot(2 * Pi / cells, Pi / cells);
  const double sagitta = sphere.Radius * (1 - std::cos(cellAngle / 2));
  int compared = 0;
  for (int y = 0; y < ScreenView.Bottom; ++y) {
    for (int x = 0; x < ScreenView.Right; ++x) {
      TVector R;
      Renderer.PixelRay(R, {x, y});
      // |Eye + s R - C|^2 = rho^2, nearer root.
      const TVector w = Minus(Renderer.Eye, sphere.Centre);
      const double a = DotProduct(R, R), b = DotProduct(R, w), c = DotProduct(w, w) - sphere.Radius * sphere.Radius;
      const double disc = b * b - a * c;
      const double depth = Renderer.DepthBuffer.At(x, y).RecipDepth;
      if (disc < 0) {
        EXPECT_EQ(depth, 0) << "surface outside the silhouette at " << x << "," << y;
        continue;
      }
      const double s = (-b - std::sqrt(disc)) / a;
      const TVector hit = Plus(Renderer.Eye, Times(R, s));
      TVector n = Minus(hit, sphere.Centre);
      Normalize(n);
      TVector ray = R;
      Normalize(ray);
      const double facing = -DotProduct(n, ray);
      if (facing < 0.5) continue;  // near the silhouette the chord error grows without bound
      ASSERT_GT(depth, 0) << "hole inside the silhouette at " << x << "," << y;
      // RecipDepth is 1/s along the unnormalised pixel ray.
      const double meshS = 1 / depth;
      // A flat triangle also tilts against the sphere, hence the margin.
      const double tolerance = 1.25 * sagitta / facing / std::sqrt(a);
      EXPECT_GE(meshS, s - 1e-9) << x << "," << y;
      EXPECT_LE(meshS, s + tolerance) << x << "," << y;
      ++compared;
    }
  }
  EXPECT_GT(compared, 10000);
}

TEST_F(RenderGeometry, StartViewCentresAndFitsTheBox) {
  const TSphereSurface sphere{{3, 1, -1}, 1.5};
  ASSERT_EQ(Render(Renderer, sphere.Min(), sphere.Max(), sphere.Evaluate()), "");
  auto screen = [&](const TVector& P) {
    const TVector d = Minus(P, Renderer.Eye);
    const double depth = DotProduct(d, Renderer.AxisZ);
    return std::pair{Renderer.Zoom * DotProduct(d, Renderer.AxisX) / depth + Renderer.ScreenCentre.x,
                     Renderer.Zoom * DotProduct(d, Renderer.AxisY) / depth + Renderer.ScreenCentre.y};
  };
  EXPECT_EQ(Renderer.ScreenCentre.x, 200);
  EXPECT_EQ(Renderer.ScreenCentre.y, 200);
  const auto [cx, cy] = screen(Renderer.BoxCentre);
  EXPECT_NEAR(cx, 200, 1e-9);
  EXPECT_NEAR(cy, 200, 1e-9);

  double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
  for (int corner = 0; corner < 8; ++corner) {
    const TVector P = {corner & 1 ? Renderer.BoxMax.x : Renderer.BoxMin.x,
                       corner & 2 ? Renderer.BoxMax.y : Renderer.BoxMin.y,
                       corner & 4 ? Renderer.BoxMax.z : Renderer.BoxMin.z};
    const auto [x, y] = screen(P);
    xmin = std::min(xmin, x), xmax = std::max(xmax, x), ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  EXPECT_NEAR(std::max(xmax - xmin, ymax - ymin), 0.95 * 400, 1e-9);

  // World z points up the screen, and the axes are a right-handed orthonormal frame.
  EXPECT_LT(screen({3, 1, 0.5}).second, screen({3, 1, -1}).second);
  TVector zx;
  CrossProduct(Renderer.AxisZ, Renderer.AxisX, zx);
  EXPECT_NEAR(Distance(zx, Renderer.AxisY), 0, 1e-12);
  EXPECT_NEAR(DotProduct(Renderer.AxisX, Renderer.AxisZ), 0, 1e-12);
}

TEST_F(RenderGeometry, PlaneShowsItsParametersAtEveryPixel) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane), "");
  int shown = 0;
  for (int y = 0; y < ScreenView.Bottom; ++y) {
    for (int x = 0; x < ScreenView.Right; ++x) {
      const DepthSample& sample = Renderer.DepthBuffer.At(x, y);
      if (sample.RecipDepth == 0) continue;
      TVector R;
      Renderer.PixelRay(R, {x, y});
      const double s = -Renderer.Eye.z / R.z;  // the ray meets z = 0
      EXPECT_NEAR(sample.U, Renderer.Eye.x + s * R.x, 1e-6) << x << "," << y;
      EXPECT_NEAR(sample.V, Renderer.Eye.y + s * R.y, 1e-6) << x << "," << y;
      EXPECT_NEAR(sample.RecipDepth, 1 / s, 1e-9 / s) << x << "," << y;
      ++shown;
    }
  }
  EXPECT_GT(shown, 20000);
}

// The camera of the start view placed over a box given here.
TEST_F(RenderGeometry, EyeStartsAboveTheBoxAtItsFixedDirection) {
  struct Case {
    const char* what;
    TVector min, max;
  };
  const Case cases[] = {{"a box", {1, -2, 0.5}, {4, 3, 2.5}}, {"a flat box", {-1, -1, 0}, {1, 1, 0}}};
  for (const Case& c : cases) {
    Renderer.BoxMin = c.min;
    Renderer.BoxMax = c.max;
    Renderer.BoxSize = Minus(c.max, c.min);
    Renderer.BoxCentre = Times(Plus(c.min, c.max), 0.5);
    Renderer.BoxDiagonal = Norm(Renderer.BoxSize);
    Renderer.PlaceEye();
    // 3.5 box diagonals away at 0.15 rad past 45 degrees from the lower
    // corner, 0.4 of that distance above the top.
    const double k = 3.5 * Renderer.BoxDiagonal, theta = 0.9353981633974483;
    const TVector eye = {c.min.x + k * std::cos(theta), c.min.y + k * std::sin(theta), c.max.z + 0.4 * k};
    TVector z = Minus(Renderer.BoxCentre, eye);
    Normalize(z);
    const double h = std::hypot(z.x, z.y);
    const TVector x = {z.y / h, -z.x / h, 0}, y = {z.x * z.z / h, z.y * z.z / h, -h};
    EXPECT_NEAR(Distance(Renderer.Eye, eye), 0, 1e-12 * k) << c.what;
    EXPECT_NEAR(Distance(Renderer.AxisZ, z), 0, 1e-12) << c.what;
    EXPECT_NEAR(Distance(Renderer.AxisX, x), 0, 1e-12) << c.what;
    EXPECT_NEAR(Distance(Renderer.AxisY, y), 0, 1e-12) << c.what;
  }
}

// The trackball point seen at a pixel, from the ray and the sphere of
// radius^2 = 0.175 diagonal^2 around the box centre: the nearer crossing,
// or where the ray passes the plane of the sphere's outline.
TEST_F(RenderGeometry, TrackballVectorIsThePointOfTheSphereSeenAtThePixel) {
  const TSphereSurface sphere{{1, 2, -1}, 1.5};
  ASSERT_EQ(Render(Renderer, sphere.Min(), sphere.Max(), sphere.Evaluate()), "");
  const TPixelPoint c = Renderer.ScreenCentre;
  struct Case {
    const char* what;
    TPixelPoint pixel;
    bool hits;
  };
  const Case cases[] = {
      {"the centre pixel", c, true},
      {"a pixel off the centre", {c.x + 60, c.y - 45}, true},
      {"a pixel beside the sphere", {c.x - 190, c.y + 150}, false},
      {"a corner of the view", {0, 0}, false},
  };
  const double radius2 = 0.175 * Renderer.BoxDiagonal * Renderer.BoxDiagonal;
  const double orbit = Distance(Renderer.Eye, Renderer.BoxCentre);
  for (const Case& k : cases) {
    TVector R;
    Renderer.PixelRay(R, k.pixel);
    const TVector w = Minus(Renderer.Eye, Renderer.BoxCentre);
    const double a = DotProduct(R, R), b = DotProduct(R, w), disc = b * b - a * (DotProduct(w, w) - radius2);
    ASSERT_EQ(disc >= 0, k.hits) << k.what;
    // Depth along the view of the outline's plane: (orbit^2 - radius^2) / orbit.
    const double s = k.hits ? (-b - std::sqrt(disc)) / a
                            : (orbit * orbit - radius2) / orbit / DotProduct(R, Renderer.AxisZ);
    TVector expected = Plus(w, Times(R, s));
    Normalize(expected);
    TVector T;
    EXPECT_TRUE(Renderer.TrackballVector(k.pixel, T)) << k.what;
    EXPECT_NEAR(Distance(T, expected), 0, 1e-9) << k.what;
  }
}

// A plane seen from close by covers the whole view: every pixel of the view
// is drawn, and none of the two columns and rows beyond it.
TEST_F(RenderGeometry, PictureFillsTheViewUpToItsLastRowAndColumn) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane), "");
  Renderer.Zoom *= 8;
  Renderer.AbsZoom = std::abs(Renderer.Zoom);
  Renderer.Zoom2 = Renderer.Zoom * Renderer.Zoom;
  for (auto& row : Renderer.Vertices)
    for (auto& vertex : row) vertex.Screen = Renderer.Project(vertex.Position);
  std::string error;
  Renderer.RasteriseMesh(true, error);
  ASSERT_EQ(error, "");
  for (int y = 0; y <= ScreenView.Bottom + 1; ++y) {
    for (int x = 0; x <= ScreenView.Right + 1; ++x) {
      const bool inView = x < ScreenView.Right && y < ScreenView.Bottom;
      if (inView) {
        // The ray meets the plane inside the square, away from its edges.
        TVector R;
        Renderer.PixelRay(R, {x, y});
        const double s = -Renderer.Eye.z / R.z;
        ASSERT_LT(std::max(std::abs(Renderer.Eye.x + s * R.x), std::abs(Renderer.Eye.y + s * R.y)), 0.9);
      }
      EXPECT_EQ(Renderer.DepthBuffer.At(x, y).RecipDepth > 0, inView) << x << "," << y;
      EXPECT_EQ(Renderer.ShadeMap.At(x, y) != 0, inView) << x << "," << y;
      if (!inView) {
        EXPECT_EQ(Renderer.Bitmap.Pixel(x, y), 0u) << x << "," << y;
      }
    }
  }
}

// Two sheets in the same place: the depth test is strict, so the one drawn
// first keeps every pixel.
TEST_F(RenderGeometry, OfTwoCoincidentSheetsTheFirstDrawnWins) {
  ASSERT_EQ(Render(Renderer, {-1, -1}, {1, 1}, FlatPlane), "");
  auto vertex = [&](double x, double y, double parameter, int shade) {
    SurfaceVertex v;
    v.Position = {x, y, 0};
    v.Screen = Renderer.Project(v.Position);
    v.U = v.V = parameter;
    v.Shade = static_cast<std::uint16_t>(shade);
    return v;
  };
  const int firstShade = 400, secondShade = 200;
  const Triangle first = {vertex(-0.8, -0.8, 1, firstShade), vertex(0.8, -0.8, 1, firstShade),
                          vertex(-0.8, 0.8, 1, firstShade)};
  const Triangle second = {vertex(-0.8, -0.8, 2, secondShade), vertex(0.8, -0.8, 2, secondShade),
                           vertex(-0.8, 0.8, 2, secondShade)};
  for (bool full : {true, false}) {
    Renderer.ClearDepth();
    Renderer.ClearShadeMap();
    if (full) {
      Renderer.FillTriangleFull(first);
      Renderer.FillTriangleFull(second);
    } else {
      Renderer.FillTriangleFast(first);
      Renderer.FillTriangleFast(second);
    }
    int drawn = 0;
    for (int y = 0; y < ScreenView.Bottom; ++y) {
      for (int x = 0; x < ScreenView.Right; ++x) {
        const DepthSample& sample = Renderer.DepthBuffer.At(x, y);
        if (sample.RecipDepth == 0) continue;
        ++drawn;
        EXPECT_EQ(Renderer.Bitmap.Pixel(x, y), GreyLevel(firstShade)) << (full ? "full " : "fast ") << x << "," << y;
        if (full) {
          EXPECT_NEAR(sample.U, 1, 1e-9) << x << "," << y;
          EXPECT_EQ(Renderer.ShadeMap.At(x, y), firstShade) << x << "," << y;
        }
      }
    }
    EXPECT_GT(drawn, 5000) << (full ? "full" : "fast");
  }
}

// Two sheets crossing along x = 0: u < 2 gives z = x/2, u >= 2 gives z = -x/2,
// with x running back from 1 to -1.
void CrossingSheets(TVector& P, double u, double v) {
  if (u < 2) {
    P = {u - 1, v, (u - 1) / 2};
  } else {
    P = {3 - u, v, -(3 - u) / 2};
  }
}

TEST_F(RenderGeometry, CrossingSheetsShowTheNearerOneWithItsSide) {
  ASSERT_EQ(Render(Renderer, {0, -1}, {4, 1}, CrossingSheets), "");
  // Normals Xu x Xv of the two sheets.
  const TVector normalA = {-0.5, 0, 1}, normalB = {-0.5, 0, -1};
  int checked = 0;
  std::set<int> sidesSeen;
  for (int y = 0; y < ScreenView.Bottom; ++y) {
    for (int x = 0; x < ScreenView.Right; ++x) {
      TVector R;
      Renderer.PixelRay(R, {x, y});
      // Ray against the planes z = x/2 and z = -x/2.
      const double sA = -(Renderer.Eye.z - Renderer.Eye.x / 2) / (R.z - R.x / 2);
      const double sB = -(Renderer.Eye.z + Renderer.Eye.x / 2) / (R.z + R.x / 2);
      const TVector hitA = Plus(Renderer.Eye, Times(R, sA)), hitB = Plus(Renderer.Eye, Times(R, sB));
      auto central = [](const TVector& P) { return std::abs(P.x) < 0.8 && std::abs(P.y) < 0.8 && std::abs(P.x) > 0.02; };
      if (sA <= 0 || sB <= 0 || !central(hitA) || !central(hitB)) continue;
      const bool nearerA = sA < sB;
      const DepthSample& sample = Renderer.DepthBuffer.At(x, y);
      EXPECT_NEAR(sample.RecipDepth, 1 / std::min(sA, sB), 1e-9) << x << "," << y;
      EXPECT_EQ(sample.U < 2, nearerA) << x << "," << y;
      const TVector& normal = nearerA ? normalA : normalB;
      const TVector& hit = nearerA ? hitA : hitB;
      const int side = DotProduct(Minus(Renderer.Eye, hit), normal) < 0 ? 1 : 0;
      EXPECT_EQ(Renderer.ShadeMap.At(x, y) >> 15, side) << x << "," << y;
      sidesSeen.insert(side);
      ++checked;
    }
  }
  EXPECT_GT(checked, 5000);
  EXPECT_EQ(sidesSeen.size(), 2u);
}

}  // namespace
