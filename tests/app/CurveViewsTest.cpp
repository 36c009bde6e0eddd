// The curve view: switching modes, drawing into other rectangles, broken
// polylines, and the sphere geometry the mouse uses.
#include <QAction>
#include <cmath>

#include "Canvas.h"
#include "FRenderSurface.h"
#include "FormFixture.h"

namespace {

const QRgb White = qRgb(255, 255, 255);
const QRgb CurvePixel = qRgb(0xAA, 0x00, 0xFF);
const QRgb FrontPixel = qRgb(0xFF, 0x00, 0xFF);
const QRgb BackPixel = qRgb(0xC0, 0xC0, 0xC0);
const QRgb OutlinePixel = qRgb(0xFF, 0xDD, 0xAA);

// The point reached from a start by k times a direction. With a unit vector |k| is the distance,
// and a negative k goes the opposite way.
TVector Along(const TVector& from, double k, const TVector& direction) {
  return {from.x + k * direction.x, from.y + k * direction.y, from.z + k * direction.z};
}

class CurveViewsTest : public FormFixture {
 protected:
  // The default surface, drawn.
  void SetUp() override {
    FormFixture::SetUp();
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    // SetNodes writes into this array without growing it, so the drawn curve must leave room for
    // the nodes a test puts there.
    ASSERT_GT(Form->Cut.NodeCount(), 100);
  }

  // The curve view drawn into a white image of the given size.
  QImage DrawInto(int size, const TRectangle& rect) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      // The canvas lives in its own block so that it is gone before the image is returned.
      TCanvas canvas(&image);
      Form->CurveView.DrawCurve2D(canvas, rect);
    }
    return image;
  }

  // Replaces the traced curve. Nodes count from 1, and the Start of element 0 holds their number;
  // in the other elements a Start of 1 begins a new polyline and 0 continues the last one.
  void SetNodes(const std::vector<Node3D>& nodes) {
    for (std::size_t i = 0; i < nodes.size(); ++i) Form->Cut.Curve.Nodes[i + 1] = nodes[i];
    Form->Cut.Curve.Nodes[0].Start = static_cast<int>(nodes.size());
  }
};

TEST_F(CurveViewsTest, FewerThanTwoNodesOnlyClearTheView) {
  for (QAction* mode : {Form->DrawOnSphere1, Form->DrawStereographic1, Form->DrawOnParametersPlane1}) {
    SCOPED_TRACE(mode->text().toStdString());
    mode->trigger();
    // One node makes no segment. The count is set after the mode is triggered, and DrawInto then
    // has to leave the image white.
    Form->Cut.Curve.Nodes[0].Start = 1;
    const QImage image = DrawInto(492, Form->CurveView.Rect2D);
    EXPECT_EQ(CountColour(image, White), 492 * 492);
  }
}

TEST_F(CurveViewsTest, ChoosingTheCheckedModeDoesNotRedraw) {
  TCanvas& canvas = Form->drawing2D->Canvas();
  // A black square in the corner serves as a marker: it survives as long as nothing redraws the
  // view, and a redraw clears it to white. The brush is set back because the canvas belongs to the
  // view.
  canvas.Brush.Color = Qt::black;
  canvas.FillRect({0, 0, 10, 10});
  canvas.Brush.Color = Qt::white;

  Form->DrawStereographic1->trigger();
  EXPECT_TRUE(Form->DrawStereographic1->isChecked());
  EXPECT_EQ(Form->drawing2D->Surface().pixel(5, 5), qRgb(0, 0, 0));

  Form->DrawOnSphere1->trigger();
  EXPECT_TRUE(Form->DrawOnSphere1->isChecked());
  EXPECT_FALSE(Form->DrawStereographic1->isChecked());
  EXPECT_EQ(Form->CurveView.ViewMode, TBasicSurfForm::ModeSphere);
  // The sphere view has no flat projector, so the pointer is null there; the two flat modes set it
  // to ParamProj or StereoProj.
  EXPECT_TRUE(Form->CurveView.Projector == nullptr);
  EXPECT_EQ(Form->drawing2D->Surface().pixel(5, 5), White);
  EXPECT_GT(CountColour(Form->drawing2D->Surface(), OutlinePixel), 100);
  // Front and back pixels are added up, so the check does not depend on how the curve is shared
  // between the two sides.
  EXPECT_GT(CountColour(Form->drawing2D->Surface(), FrontPixel) +
                CountColour(Form->drawing2D->Surface(), BackPixel),
            100);

  Form->DrawOnParametersPlane1->trigger();
  EXPECT_TRUE(Form->CurveView.Projector == &TCurveView::ParamProj);
  Form->DrawStereographic1->trigger();
  EXPECT_TRUE(Form->CurveView.Projector == &TCurveView::StereoProj);
}

// Drawn at twice the size, every curve pixel sits at twice its place in the
// screen-sized drawing, and the view's own scales come back unchanged.
TEST_F(CurveViewsTest, EveryModeScalesToALargerRectangleForThatDrawingOnly) {
  const struct {
    QAction* mode;
    QRgb colour;
  } cases[] = {
      {Form->DrawOnSphere1, FrontPixel},
      {Form->DrawStereographic1, CurvePixel},
      {Form->DrawOnParametersPlane1, CurvePixel},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode->text().toStdString());
    c.mode->trigger();
    const double sphereScale = Form->CurveView.SphereScale, stereoScale = Form->CurveView.StereoScale,
                 planeScale = Form->CurveView.PlaneScale;
    const QImage small = DrawInto(492, Form->CurveView.Rect2D);
    const QImage large = DrawInto(984, {0, 0, 984, 984});
    EXPECT_EQ(Form->CurveView.SphereScale, sphereScale);
    EXPECT_EQ(Form->CurveView.StereoScale, stereoScale);
    EXPECT_EQ(Form->CurveView.PlaneScale, planeScale);
    // The centre returns to 246, half of 492, after the drawing that used 984 pixels.
    EXPECT_EQ(Form->CurveView.ViewCentre.x, 246);

    int checked = 0;
    for (int y = 0; y < 984; ++y) {
      for (int x = 0; x < 984; ++x) {
        if ((large.pixel(x, y) | 0xFF000000u) != c.colour) continue;
        bool near = false;
        // Rounding and line width can move a pixel, so a block of 5 by 5 around the halved
        // position is searched. For (501, 300) that is 248 to 252 by 148 to 152. Positions outside
        // the small image are skipped.
        for (int dy = -2; dy <= 2 && !near; ++dy) {
          for (int dx = -2; dx <= 2 && !near; ++dx) {
            const int sx = x / 2 + dx, sy = y / 2 + dy;
            near = sx >= 0 && sy >= 0 && sx < 492 && sy < 492 && small.pixel(sx, sy) != White;
          }
        }
        ASSERT_TRUE(near) << x << "," << y;
        ++checked;
      }
    }
    EXPECT_GT(checked, 100);
  }

  // The sphere's outline: b = 922 pixels wide, centred in the rectangle.
  Form->DrawOnSphere1->trigger();
  const QImage large = DrawInto(984, {0, 0, 984, 984});
  // Walks along the middle row to the first pixel that is not white. The outline's radius is 2 *
  // 230.625 = 461.25, so its left edge is expected at 492 - 461.25 = 30.75.
  int left = 0;
  while (left < 984 && large.pixel(left, 492) == White) ++left;
  EXPECT_NEAR(left, 31, 1);
  EXPECT_EQ(large.pixel(left, 492) | 0xFF000000u, OutlinePixel);
}

TEST_F(CurveViewsTest, NodeAtTheFarPoleBreaksTheStereographicLine) {
  const TVector C = Form->Cut.Sphere.Centre;
  const double R = Form->Cut.Sphere.Radius;
  // ViewDir points from the eye to the centre, so Centre + R * ViewDir is the point farthest from
  // the eye. The other two nodes lie at opposite ends of the horizontal diameter.
  Node3D left{{0, 0}, Along(C, -R, Form->CurveView.ViewRight), 1};
  Node3D pole{{0, 0}, Along(C, R, Form->CurveView.ViewDir), 0};
  Node3D right{{0, 0}, Along(C, R, Form->CurveView.ViewRight), 0};

  TRealPoint point;
  Form->CurveView.StereoProj(point, pole);
  // The far pole has no finite image, and 65535 in both coordinates marks it.
  EXPECT_EQ(point.x, 65535);
  EXPECT_EQ(point.y, 65535);
  Form->CurveView.StereoProj(point, right);
  EXPECT_NEAR(point.x, 246 + 147.6, 1e-9);
  EXPECT_NEAR(point.y, 246, 1e-9);

  // No mode is triggered here: the drawing relies on the stereographic view being the one a new
  // form shows. The line between the two nodes passes through the middle pixel.
  SetNodes({left, right});
  EXPECT_EQ(DrawInto(492, Form->CurveView.Rect2D).pixel(246, 246) | 0xFF000000u, CurvePixel);
  SetNodes({left, pole, right});
  const QImage broken = DrawInto(492, Form->CurveView.Rect2D);
  // Both segments have the pole as an end, so neither is drawn and no curve pixel remains.
  EXPECT_EQ(CountColour(broken, CurvePixel), 0);
}

TEST_F(CurveViewsTest, ParameterPlaneDrawsOnlyBetweenNodesInsideTheView) {
  Form->DrawOnParametersPlane1->trigger();
  // u = 2 lies right of the view (the u range is -1..1).
  SetNodes({{{-0.5, 0}, {}, 1}, {{0.5, 0}, {}, 0}, {{2, 0}, {}, 0}, {{0.5, 0.5}, {}, 0}, {{-0.5, 0.5}, {}, 0}});
  // At 246 pixels per unit, u = -0.5 and 0.5 fall on x = 123 and 369, and v = 0 and 0.5 on y = 246
  // and 123. The two segments that touch u = 2, at x = 738, are left out. The other two have 246
  // pixels apiece, one end pixel not being drawn.
  const QImage image = DrawInto(492, Form->CurveView.Rect2D);
  EXPECT_EQ(image.pixel(246, 246) | 0xFF000000u, CurvePixel);        // first segment
  EXPECT_EQ(image.pixel(246, 123) | 0xFF000000u, CurvePixel);        // last segment
  EXPECT_EQ(image.pixel(400, 246), White);                           // not towards u = 2
  EXPECT_EQ(CountColour(image, CurvePixel), 2 * 246);
}

TEST_F(CurveViewsTest, UnitVectorAtTheViewCentreIsTheLineOfSight) {
  TVector n;
  ASSERT_TRUE(Form->CurveView.DefineUnitVector({246, 246}, n));
  EXPECT_NEAR(n.x, Form->CurveView.ViewDir.x, 1e-9);
  EXPECT_NEAR(n.y, Form->CurveView.ViewDir.y, 1e-9);
  EXPECT_NEAR(n.z, Form->CurveView.ViewDir.z, 1e-9);

  // Beyond the silhouette circle the sight line misses the sphere.
  n = {7, 7, 7};
  EXPECT_FALSE(Form->CurveView.DefineUnitVector({246 + 240, 246}, n));
  EXPECT_EQ(n.x, 7);

  // A pixel inside the circle shows a sphere point facing the eye.
  ASSERT_TRUE(Form->CurveView.DefineUnitVector({246 + 100, 246 - 50}, n));
  EXPECT_NEAR(Norm(n), 1, 1e-12);
  // Going from pixel to sphere point and back has to give the pixel it began with, (346, 196).
  const TVector X = Along(Form->Cut.Sphere.Centre, -Form->Cut.Sphere.Radius, n);
  TPixelPoint pixel;
  Form->CurveView.ProjectToPaneInt(X, pixel);
  EXPECT_EQ(pixel.x, 346);
  EXPECT_EQ(pixel.y, 196);
  EXPECT_TRUE(Form->CurveView.InFront(X));
}

TEST_F(CurveViewsTest, SphereFromTwoPixelsOfTheSurfaceView) {
  // A plane, so that no fold hides the picked point.
  SetFormulas("u", "v", "u*v/4");
  ClickDraw();
  TRenderSurface& renderer = *Form->Cut.Renderer;
  double q = 0, centreXY[2], edgeXY[2];
  TVector centre, edge;
  Form->Document.SurfacePoint(centre, 0.2, 0.3);
  Form->Document.SurfacePoint(edge, 0.5, 0.6);
  renderer.ProjectToPixel(centre, q, centreXY);
  renderer.ProjectToPixel(edge, q, edgeXY);
  // Cutting the coordinates to whole pixels moves the picked points slightly, which is why the
  // centre is compared to within 0.02.
  const TPixelPoint pixelA{int(centreXY[0]), int(centreXY[1])}, pixelB{int(edgeXY[0]), int(edgeXY[1])};

  ASSERT_TRUE(Form->Cut.ComputeSphCenterAndRadius(Form->Cut.Sphere, pixelA, pixelB));
  EXPECT_NEAR(Form->Cut.Sphere.CentreUV.u, 0.2, 0.02);
  EXPECT_NEAR(Form->Cut.Sphere.CentreUV.v, 0.3, 0.02);
  // The radius is the distance from the centre to the sight line through B.
  TVector ray, toCentre{Form->Cut.Sphere.Centre.x - renderer.Eye.x, Form->Cut.Sphere.Centre.y - renderer.Eye.y,
                        Form->Cut.Sphere.Centre.z - renderer.Eye.z};
  renderer.PixelRay(ray, pixelB);
  TVector cross;
  CrossProduct(toCentre, ray, cross);
  // The length of the cross product divided by that of the ray is the distance from the centre to
  // the line through the eye along the ray. The ray need not have unit length.
  EXPECT_NEAR(Form->Cut.Sphere.Radius, Norm(cross) / Norm(ray), 1e-9);
  EXPECT_NEAR(Form->Cut.Sphere.ArcStep, Form->Cut.Sphere.Radius / 30, 1e-15);

  const TParameterPair before = Form->Cut.Sphere.CentreUV;
  // The first pixel shows no surface, so there is no point to take as centre; the call returns
  // false and the old centre stays.
  EXPECT_FALSE(Form->Cut.ComputeSphCenterAndRadius(Form->Cut.Sphere, {1, 1}, pixelB));  // background
  EXPECT_EQ(Form->Cut.Sphere.CentreUV.u, before.u);
}

}  // namespace
