// The mouse in the 3D view, driven with real mouse events: the point under
// the pointer in the status line, right drags that turn, move and zoom the
// view, and the left press and drag that place the sphere and set its
// radius.
#include <QRegularExpression>
#include <cmath>
#include <functional>

#include "DialogSeams.h"
#include "FRenderSurface.h"
#include "FormFixture.h"

namespace {

const QRgb White = qRgb(255, 255, 255);
const QPoint ViewCentre(200, 200);
const QPoint ViewCorner(2, 2);

// Distance from C to the straight line through A and B.
double DistanceToLine(const TVector& C, const TVector& A, const TVector& B) {
  const TVector d{B.x - A.x, B.y - A.y, B.z - A.z};
  const TVector w{C.x - A.x, C.y - A.y, C.z - A.z};
  TVector cross;
  CrossProduct(w, d, cross);
  return Norm(cross) / Norm(d);
}

bool SameAxes(const TRenderSurface& a, const TVector (&axes)[3]) {
  const TVector* now[3] = {&a.AxisX, &a.AxisY, &a.AxisZ};
  for (int k = 0; k < 3; ++k)
    if (now[k]->x != axes[k].x || now[k]->y != axes[k].y || now[k]->z != axes[k].z) return false;
  return true;
}

class Mouse3DTest : public FormFixture {
 protected:
  QWidget* View() const { return Form->Drawing3D; }
  TRenderSurface& Renderer() const { return *Form->Cut.Renderer; }
  bool ShowsSurface(QPoint pixel) const { return Renderer().DepthBuffer.At(pixel.x(), pixel.y()).RecipDepth > 0; }
};

TEST_F(Mouse3DTest, HoverNamesThePointUnderThePointerOnlyOnADrawnSurface) {
  const QString kept = "kept";
  const struct Case {
    const char* what;
    std::function<void()> prepare;
    QPoint pixel;
    bool named;
  } cases[] = {
      {"over the drawn surface", [this] { DrawPlane("0.5"); }, ViewCentre, true},
      {"over the background", [this] { DrawPlane("0.5"); }, ViewCorner, false},
      {"before any draw", [] {}, ViewCentre, false},
      {"after a draw stopped at a formula that does not compile",
       [this] {
         DrawPlane("0.5");
         Type(1, "u+");
         ClickDraw();
       },
       ViewCentre, false},
      {"while the view is dragged",
       [this] {
         DrawPlane("0.5");
         Press(View(), Qt::RightButton, {100, 100});
         DragTo(View(), {120, 100});
       },
       ViewCentre, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.prepare();
    Form->InfoBar->showMessage(kept);
    const int beeps = BeepCount();
    // A move in the middle of a drag carries the drag's button.
    if (Form->Drag.RightDrag) {
      DragTo(View(), c.pixel);
    } else {
      Hover(View(), c.pixel);
    }
    const QString shown = StatusText();
    if (Form->Drag.RightDrag) Release(View(), Qt::RightButton, c.pixel);
    if (!c.named) {
      EXPECT_EQ(shown, kept);
      continue;
    }
    // On the plane x = u, y = v, z = 0, written with six characters each.
    const QRegularExpression wording(
        "^u = (\\S{6}),  v = (\\S{6});    x = (\\S{6}),  y = (\\S{6}),  z = (\\S{6})$");
    const QRegularExpressionMatch match = wording.match(shown);
    ASSERT_TRUE(match.hasMatch()) << shown.toStdString();
    EXPECT_EQ(match.captured(3), match.captured(1));
    EXPECT_EQ(match.captured(4), match.captured(2));
    EXPECT_EQ(match.captured(5), QString::fromStdString(FixedText(6, 0)));
    // The view centre shows the middle of the plane.
    EXPECT_NEAR(match.captured(1).toDouble(), 0, 0.05);
    EXPECT_NEAR(match.captured(2).toDouble(), 0, 0.05);
    EXPECT_EQ(BeepCount(), beeps);
  }
}

TEST_F(Mouse3DTest, RightDragModifiersChooseTurnMoveOrZoom) {
  enum Expected { Turn, Move, Zoom };
  const struct Case {
    const char* what;
    Qt::KeyboardModifiers keys;
    Expected expected;
  } cases[] = {
      {"no key turns the view", Qt::NoModifier, Turn},
      {"Ctrl moves it", Qt::ControlModifier, Move},
      {"Shift zooms it", Qt::ShiftModifier, Zoom},
      {"Ctrl with Shift moves it", Qt::ControlModifier | Qt::ShiftModifier, Move},
      {"Alt turns it", Qt::AltModifier, Turn},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawPlane("0.5");
    const TVector axes[3] = {Renderer().AxisX, Renderer().AxisY, Renderer().AxisZ};
    const double zoom = Renderer().Zoom;
    const TPixelPoint centre = Renderer().ScreenCentre;
    const QImage before = Form->Drawing3D->Surface().copy();

    Press(View(), Qt::RightButton, {200, 200}, c.keys);
    DragTo(View(), {200, 180}, c.keys);
    EXPECT_NE(Form->Drawing3D->Surface(), before);
    Release(View(), Qt::RightButton, {200, 180}, c.keys);

    EXPECT_EQ(SameAxes(Renderer(), axes), c.expected != Turn);
    EXPECT_EQ(Renderer().ScreenCentre.x, centre.x);
    EXPECT_EQ(Renderer().ScreenCentre.y, centre.y + (c.expected == Move ? -20 : 0));
    EXPECT_NEAR(Renderer().Zoom, zoom * (c.expected == Zoom ? 1.04 : 1), 1e-12 * zoom);
  }
}

TEST_F(Mouse3DTest, ViewDragWaitsForMoreThanFourPixels) {
  DrawPlane("0.5");
  const TVector axes[3] = {Renderer().AxisX, Renderer().AxisY, Renderer().AxisZ};
  Press(View(), Qt::RightButton, {200, 200});
  DragTo(View(), {203, 201});
  EXPECT_TRUE(SameAxes(Renderer(), axes));
  EXPECT_TRUE(Renderer().MapsValid);
  DragTo(View(), {204, 201});
  EXPECT_FALSE(SameAxes(Renderer(), axes));
  EXPECT_FALSE(Renderer().MapsValid);
  Release(View(), Qt::RightButton, {204, 201});
}

TEST_F(Mouse3DTest, ViewDragEndsWithAFullPictureAndAClearStatusLine) {
  DrawPlane("0.5");
  Form->InfoBar->showMessage("before the drag");
  Press(View(), Qt::RightButton, {150, 200});
  DragTo(View(), {250, 200});
  Release(View(), Qt::RightButton, {250, 200});

  EXPECT_EQ(StatusText(), "");
  EXPECT_FALSE(Form->Drag.RightDrag);
  // The picture is rasterised again with the full filler, with both overlays
  // (the curve is the only white).
  EXPECT_TRUE(Renderer().MapsValid);
  EXPECT_GT(CountColour(Form->Drawing3D->Surface(), qRgb(0xFF, 0xAA, 0x22)), 20);
  EXPECT_GT(CountColour(Form->Drawing3D->Surface(), White), 20);
  // Picking works again.
  Hover(View(), ViewCentre);
  EXPECT_TRUE(StatusText().startsWith("u = "));
}

TEST_F(Mouse3DTest, ZoomStepOfHalfAThousandPixelsDownIsRefusedAndTheViewStaysUsable) {
  for (const int downBy : {500, 600}) {
    SCOPED_TRACE(downBy);
    DrawPlane("0.5");
    const double zoom = Renderer().Zoom;
    Press(View(), Qt::RightButton, {200, 100}, Qt::ShiftModifier);
    DragTo(View(), {200, 100 + downBy}, Qt::ShiftModifier);
    Release(View(), Qt::RightButton, {200, 100 + downBy}, Qt::ShiftModifier);
    EXPECT_EQ(Renderer().Zoom, zoom);
    EXPECT_EQ(StatusText(), "");
    EXPECT_GT(Form->Drawing3D->Surface().width() * Form->Drawing3D->Surface().height() -
                  CountColour(Form->Drawing3D->Surface(), White),
              10000);

    // Later drags still work.
    const QImage before = Form->Drawing3D->Surface().copy();
    Press(View(), Qt::RightButton, {150, 200});
    DragTo(View(), {250, 200});
    Release(View(), Qt::RightButton, {250, 200});
    EXPECT_EQ(StatusText(), "");
    EXPECT_NE(Form->Drawing3D->Surface(), before);
  }
}

TEST_F(Mouse3DTest, LeftPressOnTheSurfacePlacesTheCentre) {
  DrawPlane("0.5");
  const QPoint pixel(150, 230);
  ASSERT_TRUE(ShowsSurface(pixel));
  Press(View(), Qt::LeftButton, pixel);
  EXPECT_TRUE(Form->Drag.LeftDrag);
  const TParameterPair uv = Form->Cut.Sphere.CentreUV;
  EXPECT_NE(uv.u, 0);
  EXPECT_NE(uv.v, 0);
  EXPECT_EQ(Form->Cut.Sphere.Centre.x, uv.u);
  EXPECT_EQ(Form->Cut.Sphere.Centre.y, uv.v);
  EXPECT_EQ(Form->Cut.Sphere.Centre.z, 0);
  EXPECT_EQ(Form->centerUEdit->text().toStdString(), FixedText(4, uv.u));
  EXPECT_EQ(Form->centerVEdit->text().toStdString(), FixedText(4, uv.v));
  EXPECT_EQ(Form->Document.EditFStrings[21], Form->centerUEdit->text());
  EXPECT_EQ(Form->Document.EditFStrings[22], Form->centerVEdit->text());
  // Distances are measured to the new centre for the radius drag.
  EXPECT_FLOAT_EQ(Renderer().Vertices[20][20].Dist2, static_cast<float>(uv.u * uv.u + uv.v * uv.v));
  Release(View(), Qt::LeftButton, pixel);
  EXPECT_FALSE(Form->Drag.LeftDrag);
}

TEST_F(Mouse3DTest, LeftPressStartsNothingOffTheSurfaceUnlessTheRightButtonIsHeld) {
  DrawPlane("0.5");
  ASSERT_FALSE(ShowsSurface(ViewCorner));
  Press(View(), Qt::LeftButton, ViewCorner);
  EXPECT_FALSE(Form->Drag.LeftDrag);
  EXPECT_FALSE(Form->Drag.RightDrag);
  EXPECT_EQ(Form->centerUEdit->text(), "0");
  Release(View(), Qt::LeftButton, ViewCorner);

  Press(View(), Qt::RightButton, ViewCorner);
  Press(View(), Qt::LeftButton, ViewCorner);
  EXPECT_FALSE(Form->Drag.LeftDrag);
  EXPECT_TRUE(Form->Drag.RightDrag);
  Release(View(), Qt::LeftButton, ViewCorner);
  Release(View(), Qt::RightButton, ViewCorner);
}

TEST_F(Mouse3DTest, LeftDragSetsTheRadiusFromTheSightLineAndTracesAtEveryMove) {
  DrawPlane("0.5");
  Press(View(), Qt::LeftButton, ViewCentre);
  const TVector centre = Form->Cut.Sphere.Centre;

  // On the surface: the sight line through the pointer passes the surface
  // point shown there.
  const QPoint onSurface(260, 200);
  TParameterPair uv;
  TVector shown;
  ASSERT_TRUE(Renderer().PickPoint({onSurface.x(), onSurface.y()}, uv, shown));
  DragTo(View(), onSurface);
  const double radius = Form->Cut.Sphere.Radius;
  EXPECT_NEAR(radius, DistanceToLine(centre, Renderer().Eye, shown), 0.01 * radius);
  EXPECT_EQ(Form->radiusEdit->text().toStdString(), FixedText(4, radius));
  EXPECT_EQ(Form->Document.EditFStrings[23], Form->radiusEdit->text());
  // The plane cut by a sphere about one of its points: a circle of the
  // radius about the centre's parameters.
  ASSERT_GT(Form->Cut.NodeCount(), 50);
  for (int i = 1; i <= Form->Cut.NodeCount(); ++i) {
    const TParameterPair& p = Form->Cut.Curve.Nodes[i].UV;
    ASSERT_NEAR(std::hypot(p.u - Form->Cut.Sphere.CentreUV.u, p.v - Form->Cut.Sphere.CentreUV.v), radius, 1e-6) << i;
  }

  // A move of one pixel counts.
  DragTo(View(), {261, 200});
  EXPECT_GT(Form->Cut.Sphere.Radius, radius);
  // Off the surface the radius still follows the pointer.
  ASSERT_FALSE(ShowsSurface(ViewCorner));
  DragTo(View(), ViewCorner);
  const double offSurface = Form->Cut.Sphere.Radius;
  EXPECT_GT(offSurface, 2 * radius);
  EXPECT_EQ(Form->radiusEdit->text().toStdString(), FixedText(4, offSurface));

  // A sphere too small for the surface changes nothing: the window keeps
  // the sphere its radius field shows, ready for the next live step.
  const int nodes = Form->Cut.NodeCount();
  const TVector firstNode = Form->Cut.Curve.Nodes[1].P;
  DragTo(View(), ViewCentre);
  EXPECT_EQ(Form->radiusEdit->text().toStdString(), FixedText(4, offSurface));
  EXPECT_EQ(Form->Cut.Sphere.Radius, offSurface);
  EXPECT_EQ(Form->Cut.Sphere.Radius2, offSurface * offSurface);
  EXPECT_TRUE(Form->Cut.Sphere.Accepted);
  EXPECT_EQ(Form->Cut.NodeCount(), nodes);
  EXPECT_EQ(Form->Cut.Curve.Nodes[1].P.x, firstNode.x);
  Release(View(), Qt::LeftButton, ViewCentre);
  EXPECT_FALSE(Form->Drag.LeftDrag);
}

// After a Draw that failed, the renderer still holds a grid: the last one
// drawn, or one half sampled. A view drag then neither turns nor shows it,
// and the status line keeps the failure's message.
TEST_F(Mouse3DTest, ViewDragShowsNothingWhileNoSurfaceIsDrawn) {
  const struct Case {
    const char* what;
    int tag;
    const char* text;
  } failures[] = {
      {"a formula that does not compile", 2, "v*"},
      {"a render that overflows", 1, "u*10^200*10^200"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    DrawPlane("0.5");
    Type(c.tag, c.text);
    ClickDraw();
    ASSERT_FALSE(Form->Cut.SurfaceReady);
    const QString message = StatusText();
    ASSERT_NE(message, "");
    Form->Drawing3D->Invalidate();
    const TVector axes[3] = {Renderer().AxisX, Renderer().AxisY, Renderer().AxisZ};

    Press(View(), Qt::RightButton, {150, 200});
    DragTo(View(), {250, 200});
    Release(View(), Qt::RightButton, {250, 200});

    EXPECT_FALSE(Form->Drag.RightDrag);
    EXPECT_TRUE(SameAxes(Renderer(), axes));
    EXPECT_EQ(StatusText().toStdString(), message.toStdString());
    const QImage& view = Form->Drawing3D->Surface();
    EXPECT_EQ(CountColour(view, White), view.width() * view.height());
  }
}

TEST_F(Mouse3DTest, NoSurfacePointIsEvaluatedAfterAFormulaFailedToCompile) {
  DrawPlane("0.5");
  Type(2, "v*");
  ClickDraw();
  ASSERT_FALSE(Form->Cut.SurfaceReady);
  const QString message = StatusText();
  Press(View(), Qt::LeftButton, ViewCentre);
  DragTo(View(), {260, 200});
  Release(View(), Qt::LeftButton, {260, 200});
  EXPECT_FALSE(Form->Drag.LeftDrag);
  EXPECT_EQ(Form->centerUEdit->text(), "0");
  EXPECT_EQ(Form->radiusEdit->text(), "0.5");
  EXPECT_EQ(StatusText(), message);
}

TEST_F(Mouse3DTest, HoverOverAPointThatCannotBeEvaluatedNamesTheFailureWithoutABox) {
  DrawOverflowBand("0.1");
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  // The first pixel of the surface whose parameter u is within a distance
  // of 0.0123, or beyond it.
  const DataBuffer& depths = Renderer().DepthBuffer;
  const auto pixelAt = [&depths](double near, bool within) {
    for (int y = 0; y < 400; ++y)
      for (int x = 0; x < 400; ++x)
        if (depths.At(x, y).RecipDepth > 0 && (std::abs(depths.At(x, y).U - 0.0123) < near) == within)
          return QPoint(x, y);
    return QPoint(-1, -1);
  };
  const QPoint inBand = pixelAt(0.0008, true);
  const QPoint offBand = pixelAt(0.1, false);
  ASSERT_GE(inBand.x(), 0);
  ASSERT_GE(offBand.x(), 0);

  QStringList boxes;
  const TErrorMessageShower original = ShowErrorMessage;
  ShowErrorMessage = [&](const QString& message) { boxes << message; };
  const int beeps = BeepCount();
  Hover(View(), inBand);
  ShowErrorMessage = original;
  EXPECT_EQ(boxes, QStringList{});
  EXPECT_EQ(StatusText(), "Floating point overflow");
  EXPECT_EQ(BeepCount(), beeps);
  // Off the band the point is named again.
  Hover(View(), offBand);
  EXPECT_TRUE(StatusText().startsWith("u = ")) << StatusText().toStdString();
}

// The plane cut by a sphere about one of its points: a circle of the radius
// about the centre's parameters.
TEST_F(Mouse3DTest, AClickWithoutADragShowsTheSphereOfTheFieldsAboutTheNewCentre) {
  DrawPlane("0.5");
  const QPoint pixel(150, 230);
  Press(View(), Qt::LeftButton, pixel);
  Release(View(), Qt::LeftButton, pixel);
  const TParameterPair centre = Form->Cut.Sphere.CentreUV;
  ASSERT_GT(std::hypot(centre.u, centre.v), 0.1);
  EXPECT_EQ(Form->Cut.Sphere.Radius, 0.5);
  ASSERT_GT(Form->Cut.NodeCount(), 50);
  for (int i = 1; i <= Form->Cut.NodeCount(); ++i) {
    const TParameterPair& p = Form->Cut.Curve.Nodes[i].UV;
    ASSERT_NEAR(std::hypot(p.u - centre.u, p.v - centre.v), 0.5, 1e-6) << i;
  }
}

}  // namespace
