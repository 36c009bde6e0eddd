// The window of the critical radii, driven with real mouse and key events:
// its list of the drawn surface, a row's choice that draws the cut at that
// radius or just below or above it, the keys that step from radius to
// radius, a list that follows the surface and the centre but not the
// radius, and the marks of the critical points on the surface view.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QTableWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <thread>

#include "CriticalRadii.h"
#include "CriticalRadiiWindow.h"
#include "FRenderSurface.h"
#include "FormFixture.h"

namespace {

constexpr int TagRadius = TBasicSurfForm::TagRadius;
const QRgb MinimumMark = qRgb(0x20, 0x60, 0xFF), EdgeMinimumMark = qRgb(0x40, 0xD0, 0xFF);
const QRgb CornerMark = qRgb(0xFF, 0xB0, 0x00), RingColour = qRgb(0, 0, 0);

class CriticalRadiiTest : public FormFixture {
 protected:
  TCriticalRadiiWindow& Window() { return *Form->CriticalRadiiWindow; }
  QTableWidget& Table() { return *Window().Table; }
  const std::vector<TCriticalRadius>& Rows() { return Form->Cut.CriticalRadii->Current(); }

  void OpenWindow() {
    Form->CriticalRadii1->trigger();
    ASSERT_TRUE(Window().isVisible());
  }

  void ClickRow(int row) {
    const QRect cell = Table().visualItemRect(Table().item(row, 0));
    QTest::mouseClick(Table().viewport(), Qt::LeftButton, {}, cell.center());
  }

  void PressInTable(Qt::Key key) { QTest::keyClick(&Table(), key); }

  QString CellText(int row, int column) { return Table().item(row, column)->text(); }

  // Every node of the curve lies on the sphere.
  void ExpectCurveOnTheSphere() {
    ASSERT_GT(Form->Cut.NodeCount(), 10);
    for (int k = 1; k <= Form->Cut.NodeCount(); ++k)
      ASSERT_NEAR(Distance(Form->Cut.Curve.Nodes[k].P, Form->Cut.Sphere.Centre), Form->Cut.Sphere.Radius, 1e-7) << k;
  }

  int NodesOnTheEdge(double u) {
    int count = 0;
    for (int k = 1; k <= Form->Cut.NodeCount(); ++k) count += std::fabs(Form->Cut.Curve.Nodes[k].UV.u - u) < 1e-9;
    return count;
  }

  QImage SurfaceView() { return Form->Drawing3D->Surface().convertToFormat(QImage::Format_RGB32); }
};

QString Shown(double x) { return QString::number(x, 'g', 8); }

}  // namespace

// The plane z = 0 over [-1, 1]^2 seen from its point (0.3, 0.6): the centre,
// the feet of the perpendiculars on the four edges and the four corners,
// all known exactly, listed by distance in the window that Preferences >
// "Critical Radii", last in the menu, opens.
TEST_F(CriticalRadiiTest, TheWindowListsTheCriticalRadiiOfTheDrawnSurface) {
  QMenu* preferences = qobject_cast<QMenu*>(Form->ColorPalettes->parent());
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(preferences->actions().last(), Form->CriticalRadii1);
  EXPECT_EQ(Form->CriticalRadii1->text(), "Critical Radii");

  OpenWindow();
  EXPECT_EQ(Window().windowTitle(), "Critical Radii");
  EXPECT_EQ(Table().rowCount(), 0);
  EXPECT_EQ(Window().Summary->text(), "No surface is drawn.");

  DrawPlane("0.5", "0.3", "0.6");
  // Proven by interval arithmetic beside the steps, and said under the table.
  QTRY_COMPARE(Window().StateLine->text(), QString("certified complete"));
  const struct {
    const char* kind;
    double radius;
  } expected[] = {{"minimum", 0},
                  {"edge minimum", 0.4},
                  {"edge minimum", 0.7},
                  {"corner", std::hypot(0.7, 0.4)},
                  {"edge minimum", 1.3},
                  {"corner", std::hypot(1.3, 0.4)},
                  {"edge minimum", 1.6},
                  {"corner", std::hypot(0.7, 1.6)},
                  {"corner", std::hypot(1.3, 1.6)}};
  ASSERT_EQ(Table().rowCount(), static_cast<int>(std::size(expected)));
  for (int k = 0; k < Table().rowCount(); ++k) {
    EXPECT_EQ(CellText(k, 0), Shown(expected[k].radius)) << k;
    EXPECT_EQ(CellText(k, 1), expected[k].kind) << k;
  }
  // The centre's own row: its (u, v) and its point.
  EXPECT_EQ(CellText(0, 2), "0.3");
  EXPECT_EQ(CellText(0, 3), "0.6");
  EXPECT_EQ(CellText(0, 6), "0");
  EXPECT_EQ(Window().Summary->text(),
            "9 critical radii. Choose one to draw the cut there; Up and Down step to the previous and the next.");
}

// A live step shows the grid's answer at once, "not yet certified", and the
// certification beside the steps replaces it with the proven rows; a run
// for a centre the user has left is never shown, though it ends after the
// one for the new centre began.
TEST_F(CriticalRadiiTest, TheCertifiedListReplacesTheGridsAnswerOfTheCentreDrawnOnly) {
  DrawPlane("0.5", "0.3", "0.6");
  const TCriticalRadiiFinder finder = FindCriticalRadiiOfSurface;
  // Each centre's run waits until it is let go; the first centre's then
  // answers with a row that no search would give.
  constexpr double FirstCentreU = 0.3, Stale = 42;
  std::atomic<bool> firstGoes{false}, secondGoes{false};
  FindCriticalRadiiOfSurface = [&](const TCriticalRadiiSearch& search, WorkerPool* workers) {
    const bool first = search.Centre.x == FirstCentreU;
    while (!(first ? firstGoes : secondGoes)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TCertifiedRadii found = finder(search, workers);
    TCriticalRadius stale;
    stale.Radius = Stale;
    if (first) found.Rows.push_back(stale);
    return found;
  };
  OpenWindow();
  EXPECT_EQ(Window().StateLine->text(), "not yet certified");
  EXPECT_EQ(Table().rowCount(), 9) << "the grid's answer";
  Type(TBasicSurfForm::TagCentreU, "-0.2");
  EXPECT_EQ(CellText(0, 2), "-0.2");

  firstGoes = true;
  QTest::qWait(200);
  EXPECT_EQ(Window().StateLine->text(), "not yet certified");
  for (int k = 0; k < Table().rowCount(); ++k) EXPECT_NE(CellText(k, 0), Shown(Stale)) << k;

  secondGoes = true;
  QTRY_COMPARE(Window().StateLine->text(), QString("certified complete"));
  FindCriticalRadiiOfSurface = finder;
  ASSERT_EQ(Table().rowCount(), 9);
  EXPECT_EQ(CellText(0, 2), "-0.2");
  EXPECT_FALSE(Form->Cut.CriticalRadii->OutOfDate());
}

// A click on a row takes the radius field to exactly that radius, as typing
// it would, and draws; just below and just above, the cut stays short of the
// edge u = 1 or reaches it. The centre's own radius has nothing below it.
TEST_F(CriticalRadiiTest, ChoosingARowDrawsTheCutAtItsRadiusOrJustBelowOrAbove) {
  DrawPlane("0.5", "0.3", "0.6");
  OpenWindow();
  const int edge = 2;  // the foot on the edge u = 1, at 0.7
  const double r = Rows()[edge].Radius;
  ASSERT_NEAR(r, 0.7, 1e-12);

  ClickRow(edge);
  EXPECT_EQ(Form->Cut.Sphere.Radius, r);
  EXPECT_EQ(EvaluateFieldText(Form->radiusEdit->text()), r) << Form->radiusEdit->text().toStdString();
  EXPECT_EQ(Form->Document.EditFStrings[TagRadius], Form->radiusEdit->text());
  EXPECT_EQ(Form->DrawButton->palette().color(QPalette::Active, QPalette::ButtonText), QColor(0x00, 0x00, 0x80));
  ExpectCurveOnTheSphere();
  EXPECT_EQ(Table().currentRow(), edge);
  EXPECT_TRUE(Table().item(edge, 0)->isSelected());

  // Another side takes the chosen row there at once.
  QTest::mouseClick(Window().BelowButton, Qt::LeftButton);
  EXPECT_LT(Form->Cut.Sphere.Radius, r);
  EXPECT_GT(Form->Cut.Sphere.Radius, r - 0.01);
  ExpectCurveOnTheSphere();
  EXPECT_EQ(NodesOnTheEdge(1), 0);
  QTest::mouseClick(Window().AboveButton, Qt::LeftButton);
  EXPECT_GT(Form->Cut.Sphere.Radius, r);
  EXPECT_LT(Form->Cut.Sphere.Radius, r + 0.01);
  ExpectCurveOnTheSphere();
  EXPECT_GE(NodesOnTheEdge(1), 2);
  EXPECT_TRUE(Table().item(edge, 0)->isSelected());

  QTest::mouseClick(Window().BelowButton, Qt::LeftButton);
  ClickRow(0);
  EXPECT_EQ(Form->Cut.Sphere.Radius, 0) << "nothing lies below the centre's own radius";
  EXPECT_EQ(Form->Cut.NodeCount(), 0);
}

// Up and Down step from the radius drawn to the previous and the next
// critical radius; rows of one radius count once, and a radius just above
// a row's counts as that row's.
TEST_F(CriticalRadiiTest, KeysStepFromRadiusToRadius) {
  DrawPlane("0.5");  // about the middle: 0, then 1 four times, then the square root of 2 four times
  OpenWindow();
  ASSERT_EQ(Rows().size(), 9u);
  const double root2 = Rows()[5].Radius;
  ASSERT_NEAR(root2, std::sqrt(2.0), 1e-12);
  const struct {
    Qt::Key key;
    double radius;
  } steps[] = {{Qt::Key_Down, 1}, {Qt::Key_Down, root2}, {Qt::Key_Down, root2},
               {Qt::Key_Up, 1},   {Qt::Key_Up, 0},       {Qt::Key_Up, 0}};
  for (const auto& step : steps) {
    PressInTable(step.key);
    EXPECT_NEAR(Form->Cut.Sphere.Radius, step.radius, 1e-12) << (step.key == Qt::Key_Down ? "down" : "up");
  }

  Type(TagRadius, "0.5");
  QTest::mouseClick(Window().AboveButton, Qt::LeftButton);
  PressInTable(Qt::Key_Down);
  const double above1 = Form->Cut.Sphere.Radius;
  EXPECT_GT(above1, 1);
  EXPECT_LT(above1, 1.01);
  PressInTable(Qt::Key_Down);
  EXPECT_GT(Form->Cut.Sphere.Radius, root2);
  EXPECT_LT(Form->Cut.Sphere.Radius, root2 + 0.01);
  PressInTable(Qt::Key_Up);
  EXPECT_EQ(Form->Cut.Sphere.Radius, above1);
}

// The list belongs to the surface and the centre: a new radius keeps it, a
// new centre or a parameter that moves the surface finds it again. While
// the window is closed nothing is found until something asks.
TEST_F(CriticalRadiiTest, TheListFollowsTheSurfaceAndTheCentreButNotTheRadius) {
  DrawPlane("0.5", "0.3", "0.6");
  SetFormulas("u", "v", "p u");
  ClickDraw();
  ASSERT_TRUE(Form->Cut.SurfaceReady);
  OpenWindow();
  const std::uint64_t found = Form->Cut.CriticalRadii->Finds();

  Type(TagRadius, "0.8");
  EXPECT_EQ(Form->Cut.CriticalRadii->Finds(), found) << "a radius keeps the list";

  // Each key that draws a new centre finds the list again.
  Type(TBasicSurfForm::TagCentreU, "-0.2");
  const std::uint64_t centred = Form->Cut.CriticalRadii->Finds();
  EXPECT_GT(centred, found);
  EXPECT_EQ(CellText(0, 1), "minimum");
  EXPECT_EQ(CellText(0, 2), "-0.2");

  // p tilts the plane z = p u about the fixed centre.
  QFrame* cursor = Form->pCursor;
  QTest::mousePress(cursor, Qt::LeftButton, {}, {2, 2});
  DragTo(cursor, {2 + 50, 2});
  Release(cursor, Qt::LeftButton, {2 + 50, 2});
  EXPECT_GT(Form->Cut.CriticalRadii->Finds(), centred);
  EXPECT_FALSE(Form->Cut.CriticalRadii->OutOfDate());
  EXPECT_EQ(Table().rowCount(), static_cast<int>(Rows().size()));
  for (const TCriticalRadius& row : Rows())
    EXPECT_NEAR(row.P.z, Form->Document.Surface.ParamValue[0] * row.UV.u, 1e-12)
        << "the rows are points of the tilted plane";

  Window().close();
  const std::uint64_t closed = Form->Cut.CriticalRadii->Finds();
  Type(TBasicSurfForm::TagCentreU, "0.1");
  EXPECT_EQ(Form->Cut.CriticalRadii->Finds(), closed);
  EXPECT_TRUE(Form->Cut.CriticalRadii->OutOfDate());
  EXPECT_NEAR(Rows()[0].UV.u, 0.1, 1e-9);
  EXPECT_EQ(Form->Cut.CriticalRadii->Finds(), closed + 1);
}

// Whatever ends the drawn surface, the window says so in place of the rows
// of the old one, which could no longer be chosen.
TEST_F(CriticalRadiiTest, AFailureThatLeavesNoSurfaceClearsTheListWithItsMessage) {
  const struct Case {
    const char* what;
    std::function<void()> fail;
  } cases[] = {
      {"a reading that fails", [this] { Type(TBasicSurfForm::TagUMax, "-5"); ClickDraw(); }},
      {"a render that fails", [this] { Type(1, "u*10^200*10^200"); ClickDraw(); }},
      {"a centre that overflows",
       [this] { DrawWithCentreBeyondTheGrid(); }},
      {"an edge cursor's render that fails",
       [this] {
         // Overflows once p passes 0.18.
         SetFormulas("u", "v", "p 10^200 10^200 10^(-91) u");
         Type(10, "0");
         ClickDraw();
         ASSERT_GT(Table().rowCount(), 0);
         QFrame* cursor = Form->pCursor;
         QTest::mousePress(cursor, Qt::LeftButton, {}, {2, 2});
         DragTo(cursor, {2 + 150, 2});
         Release(cursor, Qt::LeftButton, {2 + 150, 2});
         ASSERT_EQ(StatusText(), "Floating point overflow");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    DrawPlane("0.5", "0.3", "0.6");
    OpenWindow();
    ASSERT_GT(Table().rowCount(), 0);
    c.fail();
    EXPECT_FALSE(Form->Cut.SurfaceReady);
    EXPECT_EQ(Table().rowCount(), 0);
    EXPECT_EQ(Window().Summary->text(), "No surface is drawn.");
  }
}

// A search that fails says why in the window, and is not taken for a list
// without rows: the next look at the list searches again.
TEST_F(CriticalRadiiTest, ASearchThatFailsIsNotRecordedAsTheList) {
  DrawPlane("0.5", "0.3", "0.6");
  const TCriticalRadiiFinder finder = FindCriticalRadiiOfSurface;
  FindCriticalRadiiOfSurface = [](const TCriticalRadiiSearch&, WorkerPool*) -> TCertifiedRadii {
    throw std::runtime_error("Floating point overflow");
  };
  OpenWindow();
  FindCriticalRadiiOfSurface = finder;
  QTRY_COMPARE(Window().Summary->text(), QString("Floating point overflow"));
  EXPECT_EQ(Table().rowCount(), 0);
  EXPECT_TRUE(Form->Cut.CriticalRadii->OutOfDate());
  EXPECT_EQ(Rows().size(), 9u);
}

// While the window is open the surface view marks the critical points in
// the colours of their kinds, and rings the one chosen; closing the window
// takes the marks away.
TEST_F(CriticalRadiiTest, MarksShowTheCriticalPointsWhileTheWindowIsOpen) {
  DrawPlane("0.5", "0.3", "0.6");
  EXPECT_EQ(CountColour(SurfaceView(), MinimumMark), 0);
  OpenWindow();
  const QImage marked = SurfaceView();
  for (QRgb colour : {MinimumMark, EdgeMinimumMark, CornerMark}) EXPECT_GT(CountColour(marked, colour), 0) << colour;

  TPixelPoint centre;
  ASSERT_TRUE(Form->Cut.Renderer->PointShown(Rows()[0].P, centre));
  const QRect ring(centre.x - 8, centre.y - 8, 17, 17);
  const int blackBefore = CountColour(marked, ring, RingColour);
  ClickRow(0);
  EXPECT_GT(CountColour(SurfaceView(), ring, RingColour), blackBefore + 20);

  Window().close();
  const QImage unmarked = SurfaceView();
  for (QRgb colour : {MinimumMark, EdgeMinimumMark, CornerMark}) EXPECT_EQ(CountColour(unmarked, colour), 0) << colour;
}

// The texts the window, the table and the print share.
TEST(CriticalRadiiTexts, KindNamesAndThePrintedLine) {
  TCriticalRadius saddle{TCriticalRadiusKind::Saddle, {0, 0}, {0, 0, 1}, 1, true};
  EXPECT_EQ(CriticalKindName(saddle), "degenerate saddle");
  TCriticalRadius pole{TCriticalRadiusKind::Singular, {0, 1.5}, {0, 0, 1}, std::sqrt(2.0), false};
  EXPECT_EQ(CriticalKindName(pole), "singular point of the parametrisation");
  const TCriticalRadius arc{.Kind = TCriticalRadiusKind::Minimum,
                            .UV = {2.15, 2.18},
                            .P = {2.15, 2.18, 0},
                            .Radius = 3.1173828,
                            .Unresolved = true,
                            .Curve = true,
                            .ExtentLow = {0.62, 0.62},
                            .ExtentHigh = {3, 3}};
  EXPECT_EQ(CriticalKindName(arc), "curve of minima (u 0.62..3, v 0.62..3)");
  EXPECT_EQ(CriticalStateText(0), "certified complete");
  EXPECT_EQ(CriticalStateText(3), "3 places unresolved");

  EXPECT_EQ(CriticalRadiiPrintLine({}), "Critical radii = none found");
  TCriticalRadius edge{TCriticalRadiusKind::EdgeMinimum, {1, 0}, {1, 0, 0}, 1, false};
  TCriticalRadius otherEdge{TCriticalRadiusKind::EdgeMinimum, {0, 1}, {0, 1, 0}, 1, false};
  EXPECT_EQ(CriticalRadiiPrintLine({edge, otherEdge, pole}), "Critical radii = (1), (1.4142)");
}
