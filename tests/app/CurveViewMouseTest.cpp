// The mouse in the curve view, driven with real mouse events: the drag
// threshold, zoom and pan shared by the two flat views, and the sphere
// turned like a trackball.
#include <QAction>
#include <cmath>

#include "FormFixture.h"

namespace {

// The flat views draw the curve in this colour, and the pixel counts below look for it.
const QRgb CurvePixel = qRgb(0xAA, 0x00, 0xFF);
const QPoint Middle(246, 246);

// The zoom and offset of both flat views, copied by value. A gesture in one flat view has to
// change the hidden one too, so the tests compare both. Flat() fills the fields by position, so
// their order matters there.
struct FlatViewState {
  double stereoScale, planeScale;
  TRealPoint stereoCentre, planeOrigin;
};

class CurveViewMouseTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    DrawPlane("0.5");
    // The pixel checks need a traced curve to find, so a test stops here without one.
    ASSERT_GT(Form->Cut.NodeCount(), 50);
  }
  QWidget* View() const { return Form->drawing2D; }
  FlatViewState Flat() const {
    return {Form->CurveView.StereoScale, Form->CurveView.PlaneScale, Form->CurveView.StereoCentre,
            Form->CurveView.PlaneOrigin};
  }
  // One drag from a point to another in a single move.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    Press(View(), Qt::LeftButton, from, keys);
    DragTo(View(), to, keys);
    Release(View(), Qt::LeftButton, to, keys);
  }
};

TEST_F(CurveViewMouseTest, MovesOfFourPixelsOrLessDoNothingInEveryMode) {
  for (QAction* mode : {Form->DrawOnSphere1, Form->DrawStereographic1, Form->DrawOnParametersPlane1}) {
    SCOPED_TRACE(mode->text().toStdString());
    mode->trigger();
    const FlatViewState flat = Flat();
    const TVector viewDir = Form->CurveView.ViewDir;
    Press(View(), Qt::LeftButton, Middle);
    // (3, -1) is 4 pixels counted along the axes and about 3.2 in a straight line; (4, -1) is 5 or
    // about 4.1. By either measure the two moves lie on opposite sides of the threshold.
    DragTo(View(), Middle + QPoint(3, -1));
    EXPECT_EQ(Form->CurveView.StereoScale, flat.stereoScale);
    EXPECT_EQ(Form->CurveView.ViewDir.x, viewDir.x);
    DragTo(View(), Middle + QPoint(4, -1));
    // What changes depends on the mode: the flat views zoom, while the sphere view turns its line
    // of sight.
    EXPECT_TRUE(Form->CurveView.StereoScale != flat.stereoScale || Form->CurveView.ViewDir.x != viewDir.x);
    Release(View(), Qt::LeftButton, Middle + QPoint(4, -1));
    EXPECT_FALSE(Form->Drag.LeftDrag);
  }
}

TEST_F(CurveViewMouseTest, VerticalDragZoomsBothFlatViewsAboutTheirCentres) {
  Form->DrawOnParametersPlane1->trigger();
  const struct Case {
    const char* what;
    // Pixels upwards, against the direction of y. The expected factor is 1 + up / 246, where 246
    // is half the view: 246 gives 2, -123 gives 0.5, and -246 gives 0, which must leave the scales
    // alone.
    int up;
    double factor;
  } cases[] = {
      {"up by 246 pixels doubles", 246, 2},
      {"down by 123 pixels halves", -123, 0.5},
      {"sideways only counts towards the threshold", 0, 1},
      {"down by half the view would give a factor of zero: refused", -246, 1},
      {"down by more would mirror the views: refused", -300, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases share one form, so the scale carries over: doubled, halved back to the first
    // value, then unchanged.
    const FlatViewState before = Flat();
    Node3D origin;
    TRealPoint originBefore, originAfter;
    Form->CurveView.ParamProj(originBefore, origin);
    Drag({200, 250}, {200 + (c.up == 0 ? 40 : 0), 250 - c.up});
    EXPECT_DOUBLE_EQ(Form->CurveView.PlaneScale, before.planeScale * c.factor);
    EXPECT_DOUBLE_EQ(Form->CurveView.StereoScale, before.stereoScale * c.factor);
    Form->CurveView.ParamProj(originAfter, origin);
    // The same node is projected before and after, and exact equality shows that the zoom does not
    // shift it at all.
    EXPECT_EQ(originAfter.x, originBefore.x);
    EXPECT_EQ(originAfter.y, originBefore.y);
    EXPECT_GT(CountColour(Form->drawing2D->Surface(), CurvePixel), 100);
  }
}

TEST_F(CurveViewMouseTest, DoubledPlaneViewShowsTheCircleTwiceAsLarge) {
  Form->DrawOnParametersPlane1->trigger();
  Drag({200, 250}, {200, 4});
  // The circle of radius 0.5 about (0, 0), 123 pixels at first.
  const CirclePixels pixels = PixelsAgainstCircle(Form->drawing2D->Surface(), CurvePixel, 246, 246, 246, 1.5);
  // Rising 246 pixels takes the radius from 123 to 246. This count keeps the next check from
  // passing on an empty drawing.
  EXPECT_GT(pixels.ofColour, 500);
  EXPECT_EQ(pixels.offCircle, 0);
}

TEST_F(CurveViewMouseTest, CtrlDragMovesBothFlatViews) {
  for (QAction* mode : {Form->DrawStereographic1, Form->DrawOnParametersPlane1}) {
    SCOPED_TRACE(mode->text().toStdString());
    mode->trigger();
    const FlatViewState before = Flat();
    Drag({200, 250}, {220, 240}, Qt::ControlModifier);
    // The pointer moves by (20, -10), and both offsets take these pixels with no change of sign in
    // y, whichever flat view is shown.
    EXPECT_EQ(Form->CurveView.StereoCentre.x, before.stereoCentre.x + 20);
    EXPECT_EQ(Form->CurveView.StereoCentre.y, before.stereoCentre.y - 10);
    EXPECT_EQ(Form->CurveView.PlaneOrigin.x, before.planeOrigin.x + 20);
    EXPECT_EQ(Form->CurveView.PlaneOrigin.y, before.planeOrigin.y - 10);
    EXPECT_EQ(Form->CurveView.StereoScale, before.stereoScale);
    EXPECT_EQ(Form->CurveView.PlaneScale, before.planeScale);
  }
}

TEST_F(CurveViewMouseTest, SphereTurnsSoThatThePointUnderThePointerFollowsIt) {
  Form->DrawOnSphere1->trigger();
  TVector n;
  ASSERT_TRUE(Form->CurveView.DefineUnitVector({Middle.x(), Middle.y()}, n));
  // n points from the visible side towards the centre, so the point seen at the middle pixel is
  // Centre - Radius * n.
  const TVector front{Form->Cut.Sphere.Centre.x - Form->Cut.Sphere.Radius * n.x,
                      Form->Cut.Sphere.Centre.y - Form->Cut.Sphere.Radius * n.y,
                      Form->Cut.Sphere.Centre.z - Form->Cut.Sphere.Radius * n.z};
  const QPoint nearRim = Middle + QPoint(180, 0);
  const QImage before = Form->drawing2D->Surface().copy();

  Drag(Middle, nearRim);
  TPixelPoint shown;
  Form->CurveView.ProjectToPaneInt(front, shown);
  EXPECT_NEAR(shown.x, nearRim.x(), 1);
  EXPECT_NEAR(shown.y, nearRim.y(), 1);
  // The eye turned about the centre at its old distance, and the frame stays
  // orthonormal.
  EXPECT_NEAR(Distance(Form->CurveView.SphereEye, Form->Cut.Sphere.Centre), Form->CurveView.EyeDistance,
              1e-12 * Form->CurveView.EyeDistance);
  EXPECT_NEAR(DotProduct(Form->CurveView.ViewRight, Form->CurveView.ViewUp), 0, 1e-12);
  EXPECT_NEAR(DotProduct(Form->CurveView.ViewUp, Form->CurveView.ViewDir), 0, 1e-12);
  EXPECT_NEAR(Norm(Form->CurveView.ViewDir), 1, 1e-12);
  EXPECT_NE(Form->drawing2D->Surface(), before);
}

TEST_F(CurveViewMouseTest, SphereDragOffTheDiskDoesNothing) {
  Form->DrawOnSphere1->trigger();
  const TVector viewDir = Form->CurveView.ViewDir;
  // This lies 241 pixels from the middle along both axes, about 341 in a straight line, and so
  // outside the silhouette. One drag starts off the disk and the other ends off it.
  const QPoint corner(5, 5);
  Drag(corner, Middle);
  Drag(Middle, corner);
  EXPECT_EQ(Form->CurveView.ViewDir.x, viewDir.x);
  EXPECT_EQ(Form->CurveView.ViewDir.y, viewDir.y);
  EXPECT_EQ(Form->CurveView.ViewDir.z, viewDir.z);
}

// A sphere too small for the surface sets up no camera of the sphere view:
// turning that view does nothing, and the radius drag that follows works.
TEST_F(CurveViewMouseTest, TurningTheSphereViewBeforeAnySphereExistsChangesNothing) {
  // The qualified call runs the base setup without the drawing of radius 0.5 that this class's
  // SetUp adds.
  FormFixture::SetUp();
  Form->DrawOnSphere1->trigger();
  DrawPlane("0.01");
  ASSERT_EQ(Form->Cut.NodeCount(), 0);
  const TVector eye = Form->CurveView.SphereEye;
  Drag(Middle, Middle + QPoint(60, 30));
  EXPECT_EQ(Form->CurveView.SphereEye.x, eye.x);
  EXPECT_EQ(Form->CurveView.SphereEye.y, eye.y);
  EXPECT_EQ(Form->CurveView.SphereEye.z, eye.z);

  QWidget* surface = Form->Drawing3D;
  Press(surface, Qt::LeftButton, {200, 200});
  DragTo(surface, {260, 200});
  Release(surface, Qt::LeftButton, {260, 200});
  EXPECT_GT(Form->Cut.Sphere.Radius, 0.1);
  EXPECT_GT(Form->Cut.NodeCount(), 50);
}

}  // namespace
