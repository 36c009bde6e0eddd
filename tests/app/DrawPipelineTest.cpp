// "Draw" from the form to both views: the traced curve checked against the
// surface and the sphere, the sphere-view camera, the tracer callbacks, node
// storage, and the cases in which no curve can be drawn.
#include <QAction>
#include <QMenu>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "CutFixture.h"
#include "DialogSeams.h"
#include "FRenderSurface.h"
#include "FormFixture.h"

namespace {

const QRgb CurvePixel = qRgb(0xAA, 0x00, 0xFF);
const QRgb Curve3DPixel = qRgb(0xFF, 0xFF, 0xFF);
const QRgb SpherePixel = qRgb(0xFF, 0xAA, 0x22);

TVector Minus(const TVector& a, const TVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
TVector Plus(const TVector& a, const TVector& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
TVector Times(double k, const TVector& a) { return {k * a.x, k * a.y, k * a.z}; }

// Distance in the parameter plane from P to the nearest segment of a traced
// curve.
double DistanceToCurve(const TParameterPair& P, const std::vector<Node3D>& curve) {
  double nearest = std::hypot(P.u - curve[0].UV.u, P.v - curve[0].UV.v);
  for (std::size_t i = 1; i < curve.size(); ++i) {
    const TParameterPair a = curve[i].Start == 1 ? curve[i].UV : curve[i - 1].UV;
    const TParameterPair b = curve[i].UV;
    const double du = b.u - a.u, dv = b.v - a.v, length2 = du * du + dv * dv;
    const double t =
        length2 > 0 ? std::clamp(((P.u - a.u) * du + (P.v - a.v) * dv) / length2, 0.0, 1.0) : 0;
    nearest = std::min(nearest, std::hypot(P.u - a.u - t * du, P.v - a.v - t * dv));
  }
  return nearest;
}

std::vector<Node3D> DrawnNodes(const TBasicSurfForm& form) {
  return {form.Cut.Curve.Nodes.begin() + 1, form.Cut.Curve.Nodes.begin() + 1 + form.Cut.NodeCount()};
}

using DrawPipelineTest = FormFixture;
using CutDrawing = CutFixture;

// The plane z = 0 over [-1, 1]^2, cut by a sphere about its point (0, 0).
QStringList PlaneWithRadius(const QString& radius) {
  return SurfaceTexts("u", "v", "0", {"-1", "1", "-1", "1"}, "40", {"0", "0", radius});
}

TEST_F(DrawPipelineTest, DefaultDrawPutsEveryNodeOnTheSurfaceAndOnTheSphere) {
  const int beeps = BeepCount();
  ClickDraw();
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  EXPECT_EQ(BeepCount(), beeps);
  EXPECT_EQ(StatusText(), "");

  TVector centre;
  Form->Document.SurfacePoint(centre, 0, 0);
  EXPECT_DOUBLE_EQ(Form->Cut.Sphere.Centre.x, centre.x);
  const double R = 0.1;
  ASSERT_DOUBLE_EQ(Form->Cut.Sphere.Radius, R);

  const int count = Form->Cut.NodeCount();
  ASSERT_GT(count, 100);
  EXPECT_EQ(Form->Cut.Curve.Nodes[1].Start, 1);
  for (int i = 1; i <= count; ++i) {
    const Node3D& node = Form->Cut.Curve.Nodes[i];
    TVector P;
    Form->Document.SurfacePoint(P, node.UV.u, node.UV.v);
    ASSERT_EQ(P.x, node.P.x) << i;
    ASSERT_EQ(P.y, node.P.y) << i;
    ASSERT_EQ(P.z, node.P.z) << i;
    ASSERT_LT(std::abs(Distance(node.P, centre) - R), 1e-6 * R) << i;
    ASSERT_TRUE(node.Start == 0 || node.Start == 1);
  }

  EXPECT_TRUE(Form->Save1->isEnabled());
  EXPECT_TRUE(Form->SaveAs1->isEnabled());
  EXPECT_TRUE(Form->Print2D->isEnabled());
  EXPECT_TRUE(Form->Print3D->isEnabled());
  EXPECT_EQ(Form->DrawButton->palette().color(QPalette::ButtonText), QColor(0, 0, 0x80));

  // Both views show the curve; the surface view also the sphere's circle.
  EXPECT_GT(CountColour(Form->drawing2D->Surface(), CurvePixel), 100);
  EXPECT_GT(CountColour(Form->Drawing3D->Surface(), Curve3DPixel), 20);
  EXPECT_GT(CountColour(Form->Drawing3D->Surface(), SpherePixel), 20);
}

TEST_F(DrawPipelineTest, SilhouetteCircleFillsTheSphereView) {
  ClickDraw();
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  const TVector E = Form->Cut.Renderer->Eye;
  const TVector C = Form->Cut.Sphere.Centre;
  const double R = Form->Cut.Sphere.Radius;

  // The circle where the cone of sight lines from E touches the sphere.
  const double d = Distance(C, E);
  const TVector axis = Times(1 / d, Minus(E, C));
  const TVector middle = Plus(C, Times(R * R / d, axis));
  const double rho = R * std::sqrt(d * d - R * R) / d;
  EXPECT_NEAR(Distance(middle, Form->Cut.Sphere.HorizonCentre), 0, 1e-12);
  EXPECT_NEAR(Form->Cut.Sphere.HorizonRadius, rho, 1e-12);

  TVector w1{-axis.y, axis.x, 0};
  Normalize(w1);
  TVector w2;
  CrossProduct(axis, w1, w2);
  for (int k = 0; k < 36; ++k) {
    const double t = k * 2 * std::numbers::pi / 36;
    const TVector X = Plus(middle, Plus(Times(rho * std::cos(t), w1), Times(rho * std::sin(t), w2)));
    ASSERT_NEAR(Distance(X, C), R, 1e-12);
    TPixelPoint pixel;
    Form->CurveView.ProjectToPaneInt(X, pixel);
    EXPECT_NEAR(std::hypot(pixel.x - 246, pixel.y - 246), 230.625, 0.71) << k;
  }
}

TEST_F(DrawPipelineTest, PlaneCutBySphereIsACircleInTheParameterPlaneView) {
  DrawPlane("0.5");
  Form->DrawOnParametersPlane1->trigger();
  ASSERT_EQ(Form->CurveView.ViewMode, TBasicSurfForm::ModeParameterPlane);
  ASSERT_GT(Form->Cut.NodeCount(), 50);

  // 492 pixels for the u range of 2: the circle of radius 0.5 has 123 pixels.
  std::vector<double> angles;
  for (int i = 1; i <= Form->Cut.NodeCount(); ++i) {
    TRealPoint point;
    Form->CurveView.ParamProj(point, Form->Cut.Curve.Nodes[i]);
    ASSERT_NEAR(std::hypot(point.x - 246, point.y - 246), 123, 1e-5) << i;
    angles.push_back(std::atan2(Form->Cut.Curve.Nodes[i].UV.v, Form->Cut.Curve.Nodes[i].UV.u));
  }
  std::sort(angles.begin(), angles.end());
  double widestGap = angles.front() + 2 * std::numbers::pi - angles.back();
  for (std::size_t i = 1; i < angles.size(); ++i) widestGap = std::max(widestGap, angles[i] - angles[i - 1]);
  EXPECT_LT(widestGap, 0.1);  // the whole circle is traced

  const CirclePixels pixels = PixelsAgainstCircle(Form->drawing2D->Surface(), CurvePixel, 246, 246, 123, 1.5);
  EXPECT_GT(pixels.ofColour, 500);
  EXPECT_EQ(pixels.offCircle, 0);
}

TEST_F(CutDrawing, TracerCallbacksMeasureAgainstTheSphere) {
  ASSERT_TRUE(Draw(PlaneWithRadius("0.5")).Succeeded());
  ASSERT_TRUE(Cut.SurfaceReady);
  TParameterPair grad;
  double value = 0;
  Cut.OutOfSphereGrad(grad, value, {0, 0});
  EXPECT_EQ(grad.u, 1e10);
  EXPECT_EQ(grad.v, 1e10);
  EXPECT_DOUBLE_EQ(value, -0.5);

  Cut.OutOfSphereGrad(grad, value, {0.6, 0.8});
  EXPECT_DOUBLE_EQ(value, 0.5);
  EXPECT_NEAR(grad.u, 0.6, 1e-12);
  EXPECT_NEAR(grad.v, 0.8, 1e-12);
  Cut.OutOfSphere(value, {0.3, 0.4});
  EXPECT_NEAR(value, 0, 1e-15);

}

// The step factor bounds the angle a step spans at the centre to 1/30 radian,
// whatever the sphere's size and whether the points lie on it: points given
// as fractions of the radius.
TEST_F(CutDrawing, StepFactorDependsOnTheAngleOnly) {
  const struct {
    TParameterPair a, b;
    double factor;
  } cases[] = {
      {{1, 0}, {1, 0}, 1},                     // the same point
      {{1, 0}, {-1, 0}, 1},                    // diametrically opposite
      {{1, 0}, {0, 1}, 1.0 / 30},              // a right angle
      {{1, 0}, {0.6, 0.8}, 1.0 / 30 / 0.8},    // sine 0.8
      {{1, 0}, {std::cos(0.02), std::sin(0.02)}, 1},  // an arc under 1/30 radian
      {{1, 0}, {std::cos(0.1), std::sin(0.1)}, 1.0 / 30 / std::sin(0.1)},
      {{1, 0}, {2, 0}, 1},                     // one direction, off the sphere
      {{0.5, 0}, {0, 1.5}, 1.0 / 30},          // a right angle, off the sphere
  };
  for (const char* radius : {"0.5", "0.05", "1.5"}) {
    ASSERT_TRUE(Draw(PlaneWithRadius(radius)).Succeeded());
    ASSERT_DOUBLE_EQ(Cut.Sphere.Radius, std::stod(radius));
    const double R = Cut.Sphere.Radius;
    for (const auto& c : cases) {
      const TParameterPair a{R * c.a.u, R * c.a.v}, b{R * c.b.u, R * c.b.v};
      EXPECT_NEAR(Cut.SuggestFactor(a, b), c.factor, 1e-9)
          << "radius " << radius << ", (" << c.b.u << ", " << c.b.v << ")";
    }
  }
}

// Scaling the surface and the sphere together changes neither the angles at
// the centre nor the curve in the parameter plane. (The radius 0.12 keeps the
// grid vertices off the sphere, so the trace window is the same at every
// scale.)
TEST_F(DrawPipelineTest, SurfaceAndSphereScaledTogetherGiveTheSameCurve) {
  Type(TBasicSurfForm::TagRadius, "0.12");
  ClickDraw();
  const std::vector<Node3D> original = DrawnNodes(*Form);
  ASSERT_GT(original.size(), 100u);
  const struct {
    const char* factor;
    const char* radius;
  } scales[] = {{"10", "1.2"}, {"0.1", "0.012"}};
  for (const auto& scale : scales) {
    SCOPED_TRACE(scale.factor);
    const QString k = scale.factor;
    SetFormulas(k + "*v(16 u^5 - 20 u^3 + 5 u)", k + "*v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)",
                k + "*v");
    Type(TBasicSurfForm::TagRadius, scale.radius);
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    const std::vector<Node3D> scaled = DrawnNodes(*Form);
    EXPECT_NEAR(static_cast<double>(scaled.size()), static_cast<double>(original.size()),
                0.02 * original.size());
    for (const Node3D& node : scaled)
      ASSERT_LT(DistanceToCurve(node.UV, original), 1e-6) << node.UV.u << ", " << node.UV.v;
    for (const Node3D& node : original)
      ASSERT_LT(DistanceToCurve(node.UV, scaled), 1e-6) << node.UV.u << ", " << node.UV.v;
  }
}

TEST_F(CutDrawing, NodeArrayGrowsBy200PastItsEnd) {
  ASSERT_TRUE(Draw(PlaneWithRadius("0.5")).Succeeded());
  ASSERT_LT(Cut.NodeCount(), 999);
  const struct {
    int nodes;
    std::size_t size;
  } steps[] = {{999, 1000}, {1000, 1200}, {1199, 1200}, {1200, 1400}, {1401, 1600}};
  Cut.Curve.Nodes[0].Start = 0;
  int added = 0;
  for (const auto& step : steps) {
    for (; added < step.nodes; ++added) Cut.AddNode({0.001 * added, 0.5}, added == 0);
    EXPECT_EQ(Cut.NodeCount(), step.nodes);
    EXPECT_EQ(Cut.Curve.Nodes.size(), step.size);
  }
  EXPECT_DOUBLE_EQ(Cut.Curve.Nodes[1401].UV.u, 1.4);
  EXPECT_EQ(Cut.Curve.Nodes[1401].P.x, Cut.Curve.Nodes[1401].UV.u);
  EXPECT_EQ(Cut.Curve.Nodes[1].Start, 1);
  EXPECT_EQ(Cut.Curve.Nodes[2].Start, 0);
}

TEST_F(DrawPipelineTest, SpheresThatCannotCutShowTheSurfaceOnly) {
  const struct {
    const char* what;
    const char* radius;
  } cases[] = {
      {"too small for the surface", "0.02"},
      {"around the eye", "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int beeps = BeepCount();
    DrawPlane(c.radius);
    EXPECT_TRUE(Form->Cut.SurfaceReady);
    EXPECT_EQ(Form->Cut.NodeCount(), 0);
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_TRUE(Form->Print3D->isEnabled());
    TSphereState sphere = Form->Cut.Sphere;
    EXPECT_FALSE(Form->Cut.ComputeSphereData(sphere, Form->CurveView.SphereEye));
    EXPECT_EQ(CountColour(Form->drawing2D->Surface(), CurvePixel), 0);
    EXPECT_EQ(CountColour(Form->Drawing3D->Surface(), Curve3DPixel), 0);
  }
}

TEST_F(DrawPipelineTest, RenderFailureIsReportedAndClearsTheViews) {
  ClickDraw();
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  Type(1, "u*10^200*10^200");
  const int beeps = BeepCount();
  ClickDraw();
  EXPECT_FALSE(Form->Cut.SurfaceReady);
  EXPECT_EQ(StatusText(), "Floating point overflow");
  EXPECT_EQ(BeepCount(), beeps + 1);
  for (QAction* item : {Form->Save1, Form->SaveAs1, Form->Print2D, Form->Print3D}) {
    EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
  }
  EXPECT_EQ(Form->Cut.NodeCount(), 0);

  Form->Drawing3D->Invalidate();
  const QImage& view = Form->Drawing3D->Surface();
  EXPECT_EQ(CountColour(view, qRgb(255, 255, 255)), view.width() * view.height());
}

// A Draw that fails once the surface is rendered, at the sphere's centre or
// on the curve, leaves no surface drawn rather than one with a sphere that
// was never set up: nothing needing a surface is offered, and no centre
// lies at infinity.
TEST_F(DrawPipelineTest, ADrawThatFailsAfterTheRenderLeavesNoSurfaceDrawn) {
  const struct Case {
    const char* what;
    std::function<void()> draw;
  } cases[] = {
      {"the centre overflows",
       [this] { DrawWithCentreBeyondTheGrid(); }},
      {"the curve overflows", [this] { DrawOverflowBand("0.8"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DrawPlane("0.5");
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    c.draw();
    EXPECT_EQ(StatusText(), "Floating point overflow");
    EXPECT_FALSE(Form->Cut.SurfaceReady);
    EXPECT_FALSE(Form->Cut.Sphere.Accepted);
    EXPECT_EQ(Form->Cut.NodeCount(), 0);
    EXPECT_TRUE(std::isfinite(Form->Cut.Sphere.Centre.z));
    emit Form->FileMenu->aboutToShow();
    for (QAction* item : {Form->Save1, Form->SaveAs1, Form->Print2D, Form->Print3D, Form->ExportViews1, Form->ExportFilm1})
      EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    Form->Drawing3D->Invalidate();
    const QImage& view = Form->Drawing3D->Surface();
    EXPECT_EQ(CountColour(view, qRgb(255, 255, 255)), view.width() * view.height());
  }
}

TEST_F(DrawPipelineTest, ReadingFailureClearsTheCurveViewAndKeepsThePicture) {
  ClickDraw();
  const QImage picture = Form->Drawing3D->Surface().copy();
  Type(TBasicSurfForm::TagUMax, "-5");
  ClickDraw();
  EXPECT_EQ(StatusText(), "The minimum of 'u' must be less than its maximum");
  EXPECT_EQ(Form->Cut.NodeCount(), 0);
  EXPECT_EQ(CountColour(Form->drawing2D->Surface(), CurvePixel), 0);
  EXPECT_EQ(Form->Drawing3D->Surface(), picture);

  // The next repaint clears it, since no surface is ready.
  Form->Drawing3D->Invalidate();
  EXPECT_NE(Form->Drawing3D->Surface(), picture);
}

// A failed reading leaves the old picture on the screen until its next
// paint, but nothing behind it can be used: the commands that need a drawn
// surface refuse without a dialog, and the failure's message stays.
TEST_F(DrawPipelineTest, AfterAFailedReadingNothingNeedingTheSurfaceRuns) {
  const struct Case {
    const char* what;
    int tag;
    const char* message;
  } failures[] = {
      {"a formula field", 3, "z(u,v): You did use a character not allowed."},
      {"a numeric field", TBasicSurfForm::TagUMin, "The minimum of u: You did use a character not allowed."},
  };
  int dialogs = 0;
  const TPrintDialogRunner savedPrintDialog = RunPrintDialog;
  const TFolderChooser savedFolderChooser = ChooseFolder;
  RunPrintDialog = [&dialogs](QWidget*, QPrinter&) {
    ++dialogs;
    return false;
  };
  ChooseFolder = [&dialogs](QWidget*, const QString&) {
    ++dialogs;
    return std::optional<QString>();
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    SetUp();
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    const QString typed = Form->EditWithTag(c.tag)->text();
    Form->EditWithTag(c.tag)->setText("é");  // not typed: QTest types ASCII only
    ClickDraw();
    EXPECT_FALSE(Form->Cut.SurfaceReady);
    EXPECT_EQ(StatusText(), c.message);

    for (QAction* item : {Form->Print2D, Form->Print3D}) EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    emit Form->FileMenu->aboutToShow();
    EXPECT_FALSE(Form->ExportViews1->isEnabled());
    const int beeps = BeepCount();
    QTest::keyClick(Form.get(), Qt::Key_P, Qt::ControlModifier);
    for (QAction* item : {Form->Print2D, Form->Print3D, Form->ExportViews1}) item->trigger();
    Form->OnPrint2D();
    Form->OnPrint3D();
    Form->OnExportViews();
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(BeepCount(), beeps);
    EXPECT_EQ(StatusText(), c.message);

    // Drawing the corrected form makes them available again.
    Type(c.tag, typed);
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    for (QAction* item : {Form->Print2D, Form->Print3D}) EXPECT_TRUE(item->isEnabled()) << item->text().toStdString();
  }
  RunPrintDialog = savedPrintDialog;
  ChooseFolder = savedFolderChooser;
}

TEST_F(DrawPipelineTest, EveryPaintOfTheScreenFollowsWhetherASurfaceIsDrawn) {
  const struct Case {
    const char* what;
    int tag;
    const char* text;
  } failures[] = {
      {"a reading failure", TBasicSurfForm::TagUMax, "-5"},
      {"a render failure", 1, "u*10^200*10^200"},
  };
  for (const Case& c : failures) {
    SCOPED_TRACE(c.what);
    SetUp();
    ClickDraw();
    const QImage drawn = Form->Drawing3D->grab().toImage();
    EXPECT_GT(CountColour(drawn, Curve3DPixel), 20);
    Type(c.tag, c.text);
    ClickDraw();
    ASSERT_FALSE(Form->Cut.SurfaceReady);
    // What the system paints, not only what the paint handler draws.
    for (QWidget* view : {static_cast<QWidget*>(Form->Drawing3D), static_cast<QWidget*>(Form->drawing2D)}) {
      const QImage shown = view->grab().toImage();
      EXPECT_EQ(CountColour(shown, qRgb(255, 255, 255)), shown.width() * shown.height());
    }
  }
}

TEST_F(DrawPipelineTest, RepaintRebuildsTheSamePictures) {
  ClickDraw();
  Form->DrawOnSphere1->trigger();
  const QImage surface = Form->Drawing3D->Surface().copy();
  const QImage curve = Form->drawing2D->Surface().copy();
  Form->drawing2D->Canvas().FillRect(Form->CurveView.Rect2D);
  Form->Drawing3D->Canvas().FillRect(Form->Cut.Rect3D);
  Form->Drawing3D->Invalidate();
  Form->drawing2D->Invalidate();
  EXPECT_EQ(Form->Drawing3D->Surface(), surface);
  EXPECT_EQ(Form->drawing2D->Surface(), curve);
}

TEST_F(DrawPipelineTest, VerticalLineOfSightUsesFixedAxes) {
  DrawPlane("0.5");
  Form->CurveView.SphereEye = {Form->Cut.Sphere.Centre.x, Form->Cut.Sphere.Centre.y, Form->Cut.Sphere.Centre.z - 10};
  ASSERT_TRUE(Form->SweepRadiusTo(0.5).Succeeded());
  ASSERT_TRUE(Form->Cut.Sphere.Accepted);
  EXPECT_EQ(Form->CurveView.ViewDir.z, 1);
  EXPECT_EQ(Form->CurveView.ViewRight.x, 1);
  EXPECT_EQ(Form->CurveView.ViewUp.y, -1);
  EXPECT_DOUBLE_EQ(Form->CurveView.EyeDistance, 10);
  EXPECT_DOUBLE_EQ(Form->CurveView.SphereScale, std::sqrt(100 - 0.25) * 230.625 / 0.5);
}

}  // namespace
