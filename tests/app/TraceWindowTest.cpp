// The window in which the curve is traced, and the sphere it is traced
// against, from the form to the nodes: the whole curve over the whole domain
// after a draw and after every step of an edge cursor, and no curve against
// a sphere that was refused.
#include <QFrame>
#include <algorithm>
#include <cmath>
#include <vector>

#include "FormFixture.h"

namespace {

// Points where |X(u, v) - Centre| - Radius changes sign along the edges of
// an n x n grid over the domain, placed by linear interpolation.
std::vector<TParameterPair> ReferencePoints(TBasicSurfForm& form, int n) {
  const auto f = [&](double u, double v) {
    TVector P;
    form.Document.SurfacePoint(P, u, v);
    return Distance(P, form.Cut.Sphere.Centre) - form.Cut.Sphere.Radius;
  };
  const double du = (form.Document.Surface.UVMax.u - form.Document.Surface.UVMin.u) / n,
               dv = (form.Document.Surface.UVMax.v - form.Document.Surface.UVMin.v) / n;
  std::vector<double> values((n + 1) * (n + 1));
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      values[i * (n + 1) + j] = f(form.Document.Surface.UVMin.u + i * du, form.Document.Surface.UVMin.v + j * dv);
  std::vector<TParameterPair> points;
  const auto crossing = [&](int i0, int j0, int i1, int j1) {
    const double f0 = values[i0 * (n + 1) + j0], f1 = values[i1 * (n + 1) + j1];
    if ((f0 < 0) == (f1 < 0)) return;
    const double t = f0 / (f0 - f1);
    points.push_back(
        {form.Document.Surface.UVMin.u + (i0 + t * (i1 - i0)) * du, form.Document.Surface.UVMin.v + (j0 + t * (j1 - j0)) * dv});
  };
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      if (i < n) crossing(i, j, i + 1, j);
      if (j < n) crossing(i, j, i, j + 1);
    }
  }
  return points;
}

// How many reference points lie farther than two of the tracer's map cells,
// and one reference cell, from every segment of the drawn curve.
int MissedReferencePoints(TBasicSurfForm& form, int n = 400) {
  const double mapCell = std::max(form.Cut.Curve.TraceHigh.u - form.Cut.Curve.TraceLow.u,
                                  form.Cut.Curve.TraceHigh.v - form.Cut.Curve.TraceLow.v) /
                         400;
  const double referenceCell =
      std::hypot(form.Document.Surface.UVMax.u - form.Document.Surface.UVMin.u, form.Document.Surface.UVMax.v - form.Document.Surface.UVMin.v) /
      n;
  const double tolerance = 2 * mapCell + referenceCell;
  int missed = 0;
  for (const TParameterPair& P : ReferencePoints(form, n)) {
    bool near = false;
    for (int k = 1; k <= form.Cut.NodeCount() && !near; ++k) {
      const Node3D& b = form.Cut.Curve.Nodes[k];
      const Node3D& a = b.Start == 1 ? b : form.Cut.Curve.Nodes[k - 1];
      const double du = b.UV.u - a.UV.u, dv = b.UV.v - a.UV.v, length2 = du * du + dv * dv;
      const double t =
          length2 > 0 ? std::clamp(((P.u - a.UV.u) * du + (P.v - a.UV.v) * dv) / length2, 0.0, 1.0) : 0;
      near = std::hypot(P.u - a.UV.u - t * du, P.v - a.UV.v - t * dv) <= tolerance;
    }
    missed += !near;
  }
  return missed;
}

class TraceWindowTest : public FormFixture {
 protected:
  // The torus with tube radius q about a circle of radius p, p = 2 in 1 ... 4
  // and q = 1, cut by the sphere of radius 1 about its outer point (3, 0, 0).
  void DrawTorus() {
    SetFormulas("(p + q cos(v)) cos(u)", "(p + q cos(v)) sin(u)", "q sin(v)");
    for (int tag : {TBasicSurfForm::TagUMin, TBasicSurfForm::TagVMin}) Type(tag, "-pi");
    for (int tag : {TBasicSurfForm::TagUMax, TBasicSurfForm::TagVMax}) Type(tag, "pi");
    const int p = TBasicSurfForm::ParamMinTag(0), q = TBasicSurfForm::ParamMinTag(1);
    Type(p, "1");
    Type(p + 1, "2");
    Type(p + 2, "4");
    Type(q, "0.2");
    Type(q + 1, "1");
    Type(q + 2, "2");
    Type(TBasicSurfForm::TagCentreU, "0");
    Type(TBasicSurfForm::TagCentreV, "0");
    Type(TBasicSurfForm::TagRadius, "1");
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
  }

  // p's cursor grabbed at its left side and dragged along its track.
  void PressPCursor() { Press(Form->pCursor, Qt::LeftButton, {0, 2}); }
  void MovePCursorTo(int position) { DragTo(Form->pCursor, {position - Form->pCursor->x(), 2}); }
  void ReleasePCursor() { Release(Form->pCursor, Qt::LeftButton, {2, 2}); }
};

TEST_F(TraceWindowTest, TheWholeCurveOfTheDomainIsDrawn) {
  const struct {
    const char* what;
    const char *cu, *cv, *radius, *grid;
    bool plane;
  } cases[] = {
      {"a thin arc to the upper edge, between vertices outside the sphere", "0.3", "0.6", "0.5", "40",
       false},
      {"a small sphere between the grid's vertices", "0.05", "0.05", "0.03", "20", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.plane) SetFormulas("u", "v", "0");
    Type(TBasicSurfForm::TagCentreU, c.cu);
    Type(TBasicSurfForm::TagCentreV, c.cv);
    Type(TBasicSurfForm::TagRadius, c.radius);
    Type(TBasicSurfForm::TagGrid, c.grid);
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    ASSERT_GT(Form->Cut.NodeCount(), 10);
    EXPECT_EQ(MissedReferencePoints(*Form), 0);
  }
}

// p from 2 to 4 pulls the torus away under the sphere, whose centre stays in
// space, until the inner equator passes through the centre, at (0, pi): at
// every step the curve is traced in the window of the surface as it now is.
TEST_F(TraceWindowTest, CursorStepsTraceTheWholeCurveOfTheSurfaceAsItIsNow) {
  DrawTorus();
  ASSERT_GT(Form->Cut.NodeCount(), 10);
  PressPCursor();
  for (int position = Form->pCursor->x() + 20; position <= 404; position += 20) {
    SCOPED_TRACE(position);
    MovePCursorTo(position);
    ASSERT_EQ(Form->pCursor->x(), position);
    EXPECT_GT(Form->Cut.NodeCount(), 10);
    EXPECT_EQ(MissedReferencePoints(*Form, 200), 0);
  }
  ReleasePCursor();
}

// A sphere too small to draw, typed into the radius field, is refused; the
// cursor steps after it trace nothing, rather than a curve against the
// sphere drawn before. The saddle z = p u v passes through the centre
// (0, 0, 0) whatever p is.
TEST_F(TraceWindowTest, NoCurveIsTracedWhileTheSphereIsRefused) {
  SetFormulas("u", "v", "p u v");
  Type(TBasicSurfForm::TagRadius, "0.5");
  ClickDraw();
  ASSERT_GT(Form->Cut.NodeCount(), 10);
  Type(TBasicSurfForm::TagRadius, "0.01");
  ASSERT_DOUBLE_EQ(Form->Cut.Sphere.Radius, 0.01);
  EXPECT_EQ(Form->Cut.NodeCount(), 0);
  const int moved = Form->pCursor->x() + 30;
  PressPCursor();
  MovePCursorTo(moved);
  ASSERT_EQ(Form->pCursor->x(), moved);
  EXPECT_EQ(Form->Cut.NodeCount(), 0);
  ReleasePCursor();
  EXPECT_EQ(Form->Cut.NodeCount(), 0);
}

}  // namespace
