// The window of the critical radii diagram, driven with real mouse and key
// events: a click in the plot takes the cut to the family's value and the
// radius under the pointer, and the cut drawn there has the shape of its
// region; the pointer's line names the curves under it; the computation
// can be cancelled, follows a Draw that changes the surface but not a new
// radius, and marks the members that fail as gaps.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <utility>
#include <vector>

#include "CriticalRadii.h"
#include "CriticalRadiiDiagramExport.h"
#include "CriticalRadiiDiagramWindow.h"
#include "FRenderSurface.h"
#include "FormFixture.h"
#include "SurfaceDocument.h"

namespace {

constexpr int DiagramWait = 60000;  // ms, on a loaded machine

class CriticalRadiiDiagramWindowTest : public FormFixture {
 protected:
  TCriticalRadiiDiagramWindow& Window() { return *Form->CriticalRadiiDiagramWindow; }
  TCriticalRadiiDiagramPlot& Plot() { return *Window().Plot; }

  void OpenWindow() {
    Form->CriticalRadiiDiagram1->trigger();
    ASSERT_TRUE(Window().isVisible());
  }

  // The family as the user picks it: the list stepped with the Down key.
  void ChooseFamily(int index) {
    while (Window().Family->currentIndex() < index) QTest::keyClick(Window().Family, Qt::Key_Down);
    ASSERT_EQ(Window().Family->currentIndex(), index);
  }

  void AskAgain(int samples) {
    Window().SamplesBox->setValue(samples);
    QTest::mouseClick(Window().ComputeButton, Qt::LeftButton);
  }

  bool WaitForDiagram() {
    return QTest::qWaitFor([this] { return Window().Diagram() != nullptr; }, DiagramWait);
  }

  // The pixel of the plot nearest to a value and a radius.
  QPoint PixelOf(double value, double radius) { return Plot().Frame().At(value, radius).toPoint(); }

  // The connected pieces of the curve traced: the tracer traces a piece in
  // several branches (both ways from a seed), so branches whose ends meet,
  // within a few of the tracer's steps in the plane's (u, v), are one.
  int TracedPieces() {
    std::vector<std::pair<TParameterPair, TParameterPair>> ends;  // of the branches
    for (int k = 1; k <= Form->Cut.NodeCount(); ++k) {
      const TParameterPair& uv = Form->Cut.Curve.Nodes[k].UV;
      if (Form->Cut.Curve.Nodes[k].Start == 1 || ends.empty()) ends.push_back({uv, uv});
      ends.back().second = uv;
    }
    const double tolerance = 4 * Form->Cut.Sphere.ArcStep;
    const auto meet = [&](const TParameterPair& a, const TParameterPair& b) {
      return std::hypot(a.u - b.u, a.v - b.v) <= tolerance;
    };
    std::vector<std::size_t> root(ends.size());
    std::iota(root.begin(), root.end(), 0);
    const auto find = [&](std::size_t k) {
      while (root[k] != k) k = root[k] = root[root[k]];
      return k;
    };
    for (std::size_t i = 0; i < ends.size(); ++i)
      for (std::size_t j = i + 1; j < ends.size(); ++j)
        for (const TParameterPair& a : {ends[i].first, ends[i].second})
          for (const TParameterPair& b : {ends[j].first, ends[j].second})
            if (meet(a, b)) root[find(i)] = find(j);
    int pieces = 0;
    for (std::size_t k = 0; k < ends.size(); ++k) pieces += find(k) == k;
    return pieces;
  }

  int PiecesAfterClickAt(double value, double radius) {
    QTest::mouseClick(&Plot(), Qt::LeftButton, {}, PixelOf(value, radius));
    return TracedPieces();
  }

  // The torus of radii 2 and 1 over [-pi, pi]^2, the sphere of radius 1
  // about its point (0, cv).
  void DrawTorus(const QString& cv) {
    SetFormulas("(2+cos(v))cos(u)", "(2+cos(v))sin(u)", "sin(v)");
    for (int tag : {TBasicSurfForm::TagUMin, TBasicSurfForm::TagVMin}) Type(tag, "-pi");
    for (int tag : {TBasicSurfForm::TagUMax, TBasicSurfForm::TagVMax}) Type(tag, "pi");
    Type(TBasicSurfForm::TagCentreU, "0");
    Type(TBasicSurfForm::TagCentreV, cv);
    Type(TBasicSurfForm::TagRadius, "1");
    ClickDraw();
  }

  // The plane z = 0 over [-1, 1]^2, its centre's u the family.
  void PlaneDiagram() {
    DrawPlane("0.5", "0.3", "0");
    OpenWindow();
    ChooseFamily(0);
  }
};

double FieldValue(const TBasicSurfForm& form, int tag) { return EvaluateFieldText(form.EditWithTag(tag)->text()); }

}  // namespace

TEST_F(CriticalRadiiDiagramWindowTest, TheMenuOpensTheWindowBesideTheCriticalRadii) {
  QMenu* preferences = qobject_cast<QMenu*>(Form->CriticalRadii1->parent());
  ASSERT_NE(preferences, nullptr);
  const QList<QAction*> items = preferences->actions();
  const qsizetype list = items.indexOf(Form->CriticalRadii1);
  ASSERT_GE(list, 0);
  ASSERT_LT(list + 1, items.size());
  EXPECT_EQ(items[list + 1], Form->CriticalRadiiDiagram1);
  EXPECT_EQ(Form->CriticalRadiiDiagram1->text(), "Critical Radii Diagram");
  OpenWindow();
  EXPECT_EQ(Window().windowTitle(), "Critical Radii Diagram");
  EXPECT_EQ(Window().StateLine->text(), "No surface is drawn.");
}

// The centre's u from -1 to 1 over the rectangle by default; a click takes
// the centre's u and the radius to the very numbers under the pointer, in
// the cut and in the fields.
TEST_F(CriticalRadiiDiagramWindowTest, AClickSetsTheFamilysValueAndTheRadiusUnderThePointer) {
  PlaneDiagram();
  EXPECT_EQ(Window().FromEdit->text(), "-1");
  EXPECT_EQ(Window().ToEdit->text(), "1");
  EXPECT_EQ(Window().SamplesBox->value(), TCriticalRadiiDiagramWindow::DefaultSamples);
  ASSERT_TRUE(WaitForDiagram());

  const QPoint pixel = PixelOf(-0.42, 0.9);
  QTest::mouseClick(&Plot(), Qt::LeftButton, {}, pixel);
  const TDiagramFrame frame = Plot().Frame();
  const double value = frame.ValueAt(pixel.x()), radius = frame.RadiusAt(pixel.y());
  EXPECT_EQ(Form->Cut.Sphere.CentreUV.u, value);
  EXPECT_EQ(Form->Cut.Sphere.CentreUV.v, 0);
  EXPECT_EQ(Form->Cut.Sphere.Radius, radius);
  EXPECT_EQ(FieldValue(*Form, TBasicSurfForm::TagCentreU), value);
  EXPECT_EQ(FieldValue(*Form, TBasicSurfForm::TagRadius), radius);
  TVector centre;
  Form->Document.SurfacePoint(centre, value, 0);
  EXPECT_EQ(Distance(Form->Cut.Sphere.Centre, centre), 0);
  EXPECT_GT(Form->Cut.NodeCount(), 10);
  // The radius alone moved the cross: the diagram stands.
  EXPECT_NE(Window().Diagram(), nullptr);
}

// About (u, 0) with u = 0.3 the radii are 0 (the centre), 0.7 and 1.3 (the
// feet on the edges u = 1 and u = -1), 1 (on v = 1 and v = -1), and the
// corners' 1.2207 and 1.6401. A circle is whole below 0.7, one arc up to 1,
// three arcs (two about the corners at u = 1) up to 1.2207, one arc up to
// 1.3, the two arcs about the corners at u = -1 up to 1.6401, and nothing
// beyond.
TEST_F(CriticalRadiiDiagramWindowTest, TheCutDrawnHasTheShapeOfTheRegionClicked) {
  PlaneDiagram();
  ASSERT_TRUE(WaitForDiagram());
  struct TRegion {
    double Radius;
    int Pieces;
  };
  const TRegion regions[] = {{0.35, 1}, {0.85, 1}, {1.1, 3}, {1.26, 1}, {1.45, 2}};
  for (const TRegion& region : regions) {
    EXPECT_EQ(PiecesAfterClickAt(0.3, region.Radius), region.Pieces) << region.Radius;
    // Elsewhere in the same region, the same shape.
    EXPECT_EQ(PiecesAfterClickAt(0.35, region.Radius + 0.01), region.Pieces) << region.Radius;
  }
  // Across the curve of the corners at u = 1, from three arcs to one.
  EXPECT_EQ(PiecesAfterClickAt(0.3, 1.2), 3);
  EXPECT_EQ(PiecesAfterClickAt(0.3, 1.24), 1);
}

// A drag moves the cut with the pointer, drawing at every step.
TEST_F(CriticalRadiiDiagramWindowTest, ADragDrawsTheCutAlongTheWay) {
  PlaneDiagram();
  ASSERT_TRUE(WaitForDiagram());
  Press(&Plot(), Qt::LeftButton, PixelOf(0.3, 0.35));
  EXPECT_EQ(TracedPieces(), 1);
  DragTo(&Plot(), PixelOf(0.3, 1.1));
  EXPECT_EQ(TracedPieces(), 3);
  EXPECT_NEAR(Form->Cut.Sphere.Radius, 1.1, 0.02);
  DragTo(&Plot(), PixelOf(-0.3, 1.1));
  EXPECT_NEAR(Form->Cut.Sphere.CentreUV.u, -0.3, 0.02);
  EXPECT_EQ(TracedPieces(), 3);
  Release(&Plot(), Qt::LeftButton, PixelOf(-0.3, 1.1));
}

// The pointer's line: the family's value, the radius, and the kinds of the
// curves under the pointer, if any.
TEST_F(CriticalRadiiDiagramWindowTest, ThePointersLineNamesTheCurvesUnderIt) {
  PlaneDiagram();
  ASSERT_TRUE(WaitForDiagram());
  struct TPlace {
    double Value, Radius;
    const char* Kinds;  // after the numbers, or nothing
  };
  const TPlace places[] = {{0.3, 0.7, ": edge minimum"}, {-0.5, 0, ": minimum"}, {0.3, 0.85, ""}};
  for (const TPlace& place : places) {
    const QPoint pixel = PixelOf(place.Value, place.Radius);
    Hover(&Plot(), pixel);
    const TDiagramFrame frame = Plot().Frame();
    const QString numbers = QString("centre-u = %1, radius = %2")
                                .arg(frame.ValueAt(pixel.x()), 0, 'g', 6)
                                .arg(frame.RadiusAt(pixel.y()), 0, 'g', 6);
    EXPECT_EQ(Window().PointerLine->text(), numbers + place.Kinds);
  }
}

// Many samples of the torus: Cancel ends the computation, the window says
// so and shows no diagram, and Compute asks for it again.
TEST_F(CriticalRadiiDiagramWindowTest, TheComputationCanBeCancelled) {
  DrawTorus("0");
  OpenWindow();
  AskAgain(TCriticalRadiiDiagramWindow::DefaultSamples * 40);
  ASSERT_TRUE(Window().CancelButton->isVisible());
  ASSERT_TRUE(QTest::qWaitFor([this] { return Window().Progress->value() > 0; }, DiagramWait));
  QTest::mouseClick(Window().CancelButton, Qt::LeftButton);
  const QString cancelled = "Cancelled. Compute asks for the diagram again.";
  ASSERT_TRUE(QTest::qWaitFor([&] { return Window().StateLine->text() == cancelled; }, DiagramWait));
  EXPECT_LT(Window().Progress->value(), Window().Progress->maximum());
  EXPECT_EQ(Window().Diagram(), nullptr);
  EXPECT_FALSE(Window().CancelButton->isVisible());
  AskAgain(20);
  ASSERT_TRUE(WaitForDiagram());
  EXPECT_EQ(Window().Diagram()->Values.size(), 20u);
}

// A Draw of other formulas computes the diagram again; one of another
// radius does not.
TEST_F(CriticalRadiiDiagramWindowTest, ADrawThatChangesTheSurfaceComputesTheDiagramAgain) {
  PlaneDiagram();
  ASSERT_TRUE(WaitForDiagram());
  const TCriticalRadiiDiagram* first = Window().Diagram();
  Type(TBasicSurfForm::TagRadius, "0.8");
  ClickDraw();
  EXPECT_EQ(Window().Diagram(), first);

  // The lifted plane z = u: the foot on the edge u = 1 from (0.3, 0) lies
  // sqrt(2) * 0.7 away.
  SetFormulas("u", "v", "u");
  ClickDraw();
  EXPECT_EQ(Window().Diagram(), nullptr);
  ASSERT_TRUE(WaitForDiagram());
  const TCriticalRadiiDiagram& again = *Window().Diagram();
  const std::size_t sample = again.Values.size() / 2;  // u = 0.005
  bool found = false;
  for (const TDiagramCurve& curve : again.Curves)
    for (const TDiagramPoint& point : curve.Points)
      if (point.Sample == static_cast<int>(sample) && std::fabs(point.Row.UV.u - 1) < 1e-9)
        found = found || std::fabs(point.Row.Radius - std::sqrt(2.0) * (1 - again.Values[sample])) < 1e-7;
  EXPECT_TRUE(found);
}

// A square whose height p^400 u overflows once p passes 10^(308.25 / 400),
// about 5.9: its members beyond are gaps, and the state line gives the
// failure's message; the members before are drawn.
TEST_F(CriticalRadiiDiagramWindowTest, MembersThatFailAreGapsWithTheirMessage) {
  SetFormulas("u", "v", "p^400 u");
  Type(TBasicSurfForm::ParamMinTag(0), "0");
  Type(TBasicSurfForm::ParamMinTag(0) + 1, "1");
  Type(TBasicSurfForm::ParamMinTag(0) + 2, "10");
  ClickDraw();
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  OpenWindow();
  ChooseFamily(2);
  EXPECT_EQ(Window().FromEdit->text(), "0");
  EXPECT_EQ(Window().ToEdit->text(), "10");
  AskAgain(11);
  ASSERT_TRUE(WaitForDiagram());
  const TCriticalRadiiDiagram& diagram = *Window().Diagram();
  ASSERT_EQ(diagram.Gaps.size(), 5u);  // p = 6, 7, 8, 9, 10
  EXPECT_EQ(diagram.Gaps.front().Sample, 6);
  EXPECT_TRUE(Window().StateLine->text().contains("5 of 11 samples could not be searched: Floating point overflow"))
      << Window().StateLine->text().toStdString();
  EXPECT_FALSE(diagram.Curves.empty());
  EXPECT_TRUE(Form->Cut.SurfaceReady);
}

// The window says "certified" once the certified search agrees with the
// diagram at its births and deaths and at the cut: the plane and the torus
// have none, and their cuts agree, also where the torus's seams have the
// searches name one point by different edge kinds.
TEST_F(CriticalRadiiDiagramWindowTest, TheWindowSaysCertifiedOnceTheCertifiedSearchAgrees) {
  const auto certified = [this] {
    return QTest::qWaitFor([this] { return Window().CertifiedLine->text() == "certified"; }, DiagramWait);
  };
  PlaneDiagram();
  ASSERT_TRUE(WaitForDiagram());
  EXPECT_TRUE(certified()) << Window().CertifiedLine->text().toStdString();

  DrawTorus("0.2");
  ChooseFamily(1);
  ASSERT_TRUE(WaitForDiagram());
  EXPECT_TRUE(certified()) << Window().CertifiedLine->text().toStdString();

  // A click checks the cut it draws with the certified list of that cut.
  const std::uint64_t finds = Form->Cut.CriticalRadii->Finds();
  QTest::mouseClick(&Plot(), Qt::LeftButton, {}, PixelOf(2, 2.5));
  EXPECT_GT(Form->Cut.CriticalRadii->Finds(), finds);
  EXPECT_EQ(Window().CertifiedLine->text(), "certified");
}

namespace {

// The ellipsoid with semi-axes 2, 3, 1, its centre walking along the
// meridian u = 0 across the evolute of that section, where a minimum and a
// saddle die.
class DiagramConfirmationTest : public FormFixture {
 protected:
  void SetUp() override {
    FormFixture::SetUp();
    SetFormulas("2 cos(v) cos(u)", "3 cos(v) sin(u)", "sin(v)");
    Type(TBasicSurfForm::TagUMin, "-pi");
    Type(TBasicSurfForm::TagUMax, "pi");
    Type(TBasicSurfForm::TagVMin, "-pi/2");
    Type(TBasicSurfForm::TagVMax, "pi/2");
    Type(TBasicSurfForm::TagCentreU, "0");
    Type(TBasicSurfForm::TagCentreV, "-1.3");
    ClickDraw();
    ASSERT_TRUE(Form->Cut.SurfaceReady);
    Diagram = FormDiagram(Form->Cut, Settings);
  }

  TDiagramConfirmation Confirm() {
    return ConfirmDocumentDiagram(Form->Document, FormDiagramCut(Form->Cut), Settings, Diagram, Form->Cut.Renderer->Workers);
  }

  const TDiagramSettings Settings{TDiagramSubject::CentreV, -1.45, -1.1, 36};
  TCriticalRadiiDiagram Diagram;
};

}  // namespace

TEST_F(DiagramConfirmationTest, TheCertifiedSearchConfirmsTheDeathOfAPair) {
  const TDiagramConfirmation confirmation = Confirm();
  EXPECT_EQ(confirmation.Events, 1);
  EXPECT_EQ(confirmation.Confirmed, 1);
  EXPECT_TRUE(confirmation.CutConfirmed);
  EXPECT_TRUE(confirmation.Certified());
}

// A diagram that names the dying saddle a minimum, or that holds a point
// too many at the cut, is not confirmed there.
TEST_F(DiagramConfirmationTest, ADiagramThatDisagreesIsNotConfirmed) {
  const auto death = std::ranges::find(Diagram.Events, TDiagramEventKind::Death, &TDiagramEvent::Kind);
  ASSERT_NE(death, Diagram.Events.end());
  const TCriticalRadiiDiagram found = Diagram;
  for (int curve : {death->Curve, death->Partner})
    for (TDiagramPoint& point : Diagram.Curves[curve].Points)
      if (point.Row.Kind == TCriticalRadiusKind::Saddle) point.Row.Kind = TCriticalRadiusKind::Minimum;
  const TDiagramConfirmation misnamed = Confirm();
  EXPECT_EQ(misnamed.Events, 1);
  EXPECT_EQ(misnamed.Confirmed, 0);

  Diagram = found;
  TDiagramCurve extra;
  for (int k = 0; k < static_cast<int>(Diagram.Values.size()); ++k)
    extra.Points.push_back({k, Diagram.Curves.front().Points.front().Row});
  Diagram.Curves.push_back(extra);
  const TDiagramConfirmation tooMany = Confirm();
  EXPECT_FALSE(tooMany.CutConfirmed);
  EXPECT_FALSE(tooMany.Certified());
  // So does the list of the cut drawn, as the main window finds it.
  Form->Cut.CriticalRadii->Current();
  const TCertifiedRadii atTheCut = Form->Cut.CriticalRadii->CertifiedRows();
  EXPECT_FALSE(CertifiedListAgrees(Diagram, -1.3, atTheCut));
  EXPECT_TRUE(CertifiedListAgrees(found, -1.3, atTheCut));
}
