// The edge cursors of p, q, r, s, driven with real mouse events: values
// along the track, the grab threshold, live re-rendering with the camera
// kept, the ranges read from the fields before any draw, colours, and a
// render failure in the middle of a drag.
#include <QFrame>
#include <cmath>

#include "FRenderSurface.h"
#include "FormFixture.h"
#include "OCFunctDDDoubleSafe.h"
#include "ResStrings.h"

namespace {

const QRgb White = qRgb(255, 255, 255);
const QColor Maroon(0x80, 0x00, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
// A point of the window's own area, between the two views.
const QPoint BareWindowPoint(415, 200);

class EdgeCursorsTest : public FormFixture {
 protected:
  // A surface that uses all four parameters, with the sphere about (0, 0, s).
  void DrawWithAllParameters() {
    SetFormulas("u", "v", "p u v + q u + r v + s");
    Type(TBasicSurfForm::TagRadius, "0.5");
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
  }

  QFrame* Cursor(int i) const { return std::array{Form->pCursor, Form->qCursor, Form->rCursor, Form->sCursor}[i]; }
  static bool Horizontal(int i) { return i % 2 == 0; }
  int Position(int i) const { return Horizontal(i) ? Cursor(i)->x() : Cursor(i)->y(); }

  // A point of the cursor in its own coordinates, at a position of its
  // track.
  QPoint AtTrack(int i, int position) const {
    return Horizontal(i) ? QPoint(position - Cursor(i)->x(), 2) : QPoint(2, position - Cursor(i)->y());
  }

  void Grab(int i, Qt::MouseButton button = Qt::LeftButton) { Press(Cursor(i), button, AtTrack(i, Position(i))); }
  void DragAlongTrack(int i, int position) { DragTo(Cursor(i), AtTrack(i, position)); }
  void Let(int i, Qt::MouseButton button = Qt::LeftButton) { Release(Cursor(i), button, {2, 2}); }

  QColor Colour(int i) const { return Cursor(i)->palette().color(QPalette::Window); }

  bool ViewsCleared() {
    const QImage surface = Form->Drawing3D->grab().toImage();
    const QImage curve = Form->drawing2D->grab().toImage();
    return CountColour(surface, White) == surface.width() * surface.height() &&
           CountColour(curve, White) == curve.width() * curve.height();
  }
};

TEST_F(EdgeCursorsTest, DraggingACursorSetsItsParameterAlongTheTrackAndDrawsLive) {
  const struct Case {
    const char* what;
    int cursor;
    int position;
    double value;
    const char* text;
  } cases[] = {
      {"p at the left end is pMin", 0, 4, -3, "-3.0"},
      {"p at the right end is pMax", 0, 404, 3, "3.00"},
      {"q in the middle of -5..5", 1, 204, 0, "0.00"},
      {"r three quarters along -3..3", 2, 304, 1.5, "1.50"},
      {"s lowered from 1 to 0.75, the sphere still cuts", 3, 234, 0.75, "0.75"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DrawWithAllParameters();
    const TVector eye = Form->Cut.Renderer->Eye;
    const double zoom = Form->Cut.Renderer->Zoom;
    const TVector centre = Form->Cut.Sphere.Centre;

    Grab(c.cursor);
    DragAlongTrack(c.cursor, c.position);
    EXPECT_EQ(Position(c.cursor), c.position);
    EXPECT_EQ(Form->Document.Surface.ParamValue[c.cursor], c.value);
    const int tag = TBasicSurfForm::ParamMinTag(c.cursor) + 1;
    EXPECT_EQ(Form->EditWithTag(tag)->text(), c.text);
    EXPECT_EQ(Form->Document.EditFStrings[tag], c.text);

    // The surface is rendered with the new value and the camera kept.
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    EXPECT_EQ(Form->Cut.Renderer->Eye.x, eye.x);
    EXPECT_EQ(Form->Cut.Renderer->Zoom, zoom);
    const double p = Form->Document.Surface.ParamValue[0], q = Form->Document.Surface.ParamValue[1],
                 r = Form->Document.Surface.ParamValue[2], s = Form->Document.Surface.ParamValue[3];
    const SurfaceVertex& corner = Form->Cut.Renderer->Vertices[40][40];  // u = v = 1
    EXPECT_NEAR(corner.Position.z, p + q + r + s, 1e-12);
    // The curve is traced again about the centre as it was.
    EXPECT_EQ(Form->Cut.Sphere.Centre.z, centre.z);
    ASSERT_GT(Form->Cut.NodeCount(), 10);
    for (int k = 1; k <= Form->Cut.NodeCount(); ++k)
      ASSERT_NEAR(Distance(Form->Cut.Curve.Nodes[k].P, centre), Form->Cut.Sphere.Radius, 1e-6) << k;
    Let(c.cursor);
  }
}

TEST_F(EdgeCursorsTest, ReleaseTracesAgainOnlyAfterTheCursorMoved) {
  const struct Case {
    const char* what;
    int moveBy;
    bool traced;
  } cases[] = {
      {"a drag that ends within 2 pixels changes nothing", 2, false},
      {"a drag of 3 pixels moves and traces once more on release", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DrawWithAllParameters();
    const int start = Position(0);
    const double value = Form->Document.Surface.ParamValue[0];
    Grab(0);
    DragAlongTrack(0, start + c.moveBy);
    EXPECT_EQ(Position(0) != start, c.traced);
    EXPECT_EQ(Form->Document.Surface.ParamValue[0] != value, c.traced);
    // Emptied here, the curve shows whether the release traces it again.
    Form->Cut.Curve.Nodes[0].Start = 0;
    Let(0);
    EXPECT_EQ(Form->Cut.NodeCount() > 0, c.traced);
    EXPECT_FALSE(Form->Drag.CursorDrag[0]);
  }
}

TEST_F(EdgeCursorsTest, BeforeAnyDrawTouchingACursorChecksTheRangesInTheFields) {
  const struct Case {
    const char* what;
    int minTag;
    const char* min;
    const char* max;
    int touched;
    QString message;
  } cases[] = {
      {"p's range reversed, p touched", 9, "3", "1", 0, ResStrings::sPMinMax},
      {"q's range reversed, p touched", 12, "5", "5", 0, ResStrings::sQMinMax},
      {"r's range reversed, r touched", 15, "3", "-3", 2, ResStrings::sRMinMax},
      {"s's range reversed, q touched", 18, "1", "0", 1, ResStrings::sSMinMax},
      {"a maximum that is no number", 9, "-3", "3+", 0, "There is a sintax defect in the formula."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    Type(c.minTag, c.min);
    Type(c.minTag + 2, c.max);
    const int beeps = BeepCount();
    Hover(Cursor(c.touched), {2, 2});
    EXPECT_EQ(StatusText(), c.message);
    EXPECT_EQ(BeepCount(), beeps + 1);

    const int start = Position(c.touched);
    const double value = Form->Document.Surface.ParamValue[c.touched];
    Grab(c.touched);
    DragAlongTrack(c.touched, start + 50);
    Let(c.touched);
    EXPECT_EQ(Position(c.touched), start);
    EXPECT_EQ(Form->Document.Surface.ParamValue[c.touched], value);
  }
}

TEST_F(EdgeCursorsTest, BeforeAnyDrawADragOnlyWritesTheField) {
  Grab(0);
  DragAlongTrack(0, 104);
  Let(0);
  EXPECT_EQ(Form->Document.Surface.ParamValue[0], -1.5);
  EXPECT_EQ(Form->pEdit->text(), "-1.5");
  EXPECT_FALSE(Form->Cut.Renderer->Rendered);
  EXPECT_EQ(StatusText(), "");
}

TEST_F(EdgeCursorsTest, WidestRangesPlaceAndMoveTheCursorLikeAnyOther) {
  Type(9, "-10^308");
  Type(10, "0");
  Type(11, "10^308");
  double max = 0;
  EvaluateText("10^308", max);
  ASSERT_TRUE(std::isfinite(max));
  ASSERT_TRUE(std::isinf(max - -max));

  // Before any draw the ranges come from the fields.
  const struct {
    int position;
    double value;
  } steps[] = {{404, max}, {4, -max}, {204, 0}};
  Grab(0);
  for (const auto& step : steps) {
    DragAlongTrack(0, step.position);
    EXPECT_EQ(Position(0), step.position);
    EXPECT_EQ(Form->Document.Surface.ParamValue[0], step.value) << step.position;
  }
  Let(0);

  SetFormulas("u", "v", "p u v");
  Form->pCursor->move(100, 0);
  ClickDraw();
  EXPECT_TRUE(Form->Cut.SurfaceReady);
  EXPECT_EQ(StatusText(), "");
  EXPECT_EQ(Position(0), 204);
}

TEST_F(EdgeCursorsTest, CursorTurnsRedUnderThePointerAndMaroonWhenItLeaves) {
  DrawWithAllParameters();
  ASSERT_EQ(Colour(0), Maroon);
  Hover(Form->pCursor, {2, 2});
  EXPECT_EQ(Colour(0), Red);
  // Moves over another control leave the colour; the window's own area
  // resets every red cursor.
  Hover(Form->Drawing3D, {200, 200});
  EXPECT_EQ(Colour(0), Red);
  Hover(Form->centralWidget(), BareWindowPoint);
  EXPECT_EQ(Colour(0), Maroon);

  // Any button colours the cursor; only the left one drags it.
  Grab(1, Qt::RightButton);
  EXPECT_EQ(Colour(1), Red);
  EXPECT_FALSE(Form->Drag.CursorDrag[1]);
  const int start = Position(1);
  DragAlongTrack(1, start + 20);
  EXPECT_EQ(Position(1), start);
  Let(1, Qt::RightButton);
  EXPECT_EQ(Colour(1), Maroon);
}

TEST_F(EdgeCursorsTest, RenderFailureDuringADragClearsTheViewsAndLaterStepsOnlyWriteTheField) {
  // Overflows once p passes 0.18.
  SetFormulas("u", "v", "p 10^200 10^200 10^(-91) u");
  Type(10, "0");
  ClickDraw();
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  ASSERT_FALSE(ViewsCleared());

  Grab(0);
  DragAlongTrack(0, 304);
  EXPECT_FALSE(Form->Cut.SurfaceReady);
  EXPECT_EQ(StatusText(), "Floating point overflow");
  EXPECT_TRUE(ViewsCleared());

  DragAlongTrack(0, 104);
  EXPECT_EQ(Form->pEdit->text(), "-1.5");
  EXPECT_FALSE(Form->Cut.Renderer->Rendered);
  Form->Cut.Curve.Nodes[0].Start = 0;
  Let(0);
  EXPECT_EQ(Form->Cut.NodeCount(), 0);
  EXPECT_TRUE(ViewsCleared());
}

}  // namespace
