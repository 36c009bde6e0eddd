// The window as it starts: controls, menus, the definition model, the
// message sink, the Edit and Quit commands and the general error handler.
#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>

#include "DialogSeams.h"
#include "FormFixture.h"

namespace {

using StartupTest = FormFixture;

// Maps the widget's origin up through its parents, so the position is relative to the ancestor
// even when panels lie between them; the size is the widget's own. Qt's mapTo needs the second
// argument to be a real ancestor of the first.
QRect GeometryIn(const QWidget* widget, const QWidget* ancestor) {
  return QRect(widget->mapTo(ancestor, QPoint(0, 0)), widget->size());
}

TEST_F(StartupTest, WindowAndViewsHaveTheirPlacesSizesAndColours) {
  EXPECT_EQ(Form->size(), QSize(930, 659));
  // Qt keeps the "[*]" placeholder in windowTitle() and replaces it only on display, with an
  // asterisk while the window is marked modified.
  EXPECT_EQ(Form->windowTitle(), "Orbicut[*]");
  // Positions are measured from the central widget, so the height of the menu bar does not enter
  // into them.
  QWidget* client = Form->centralWidget();

  const struct {
    const QWidget* widget;
    QRect geometry;
  } cases[] = {
      {Form->SurfacePanel, {5, 0, 408, 408}},
      {Form->CurvePanel, {418, 0, 500, 500}},
      {Form->DrawButton, {419, 504, 94, 37}},
      {Form->InfoBar, {0, 585, 922, 20}},
      {Form->InputPanel, {2, 412, 412, 88}},
      {Form->LimitsPanel, {34, 503, 300, 36}},
      {Form->ParamsPanel, {550, 506, 350, 34}},
      {Form->Panel1, {552, 544, 350, 34}},
      {Form->centerUEdit, {134, 542, 34, 21}},
      {Form->centerVEdit, {170, 542, 34, 21}},
      {Form->radiusEdit, {290, 542, 60, 21}},
  };
  for (const auto& c : cases) EXPECT_EQ(GeometryIn(c.widget, client), c.geometry) << c.widget->metaObject()->className();

  // geometry() is relative to the direct parent, so the parent is checked along with it. The views
  // leave a border of 4 pixels in their panels (4 + 400 + 4 = 408, 4 + 492 + 4 = 500), and the
  // four cursors start inside the border of the 3D view: p at the top, q left, r at the bottom (y
  // = 404), s right (x = 404).
  const struct {
    const QWidget* widget;
    const QWidget* parent;
    QRect geometry;
  } inner[] = {
      {Form->Drawing3D, Form->SurfacePanel, {4, 4, 400, 400}},
      {Form->pCursor, Form->SurfacePanel, {200, 0, 5, 4}},
      {Form->qCursor, Form->SurfacePanel, {0, 200, 4, 6}},
      {Form->rCursor, Form->SurfacePanel, {204, 404, 6, 4}},
      {Form->sCursor, Form->SurfacePanel, {404, 200, 4, 6}},
      {Form->drawing2D, Form->CurvePanel, {4, 4, 492, 492}},
      {Form->f1Edit, Form->InputPanel, {44, 9, 365, 21}},
      {Form->f2Edit, Form->InputPanel, {44, 32, 365, 21}},
      {Form->f3Edit, Form->InputPanel, {44, 59, 365, 21}},
  };
  for (const auto& c : inner) {
    EXPECT_EQ(c.widget->parentWidget(), c.parent);
    EXPECT_EQ(c.widget->geometry(), c.geometry);
  }

  EXPECT_EQ(Form->SurfacePanel->palette().color(QPalette::Window), QColor(0xFF, 0xE3, 0xD2));
  EXPECT_EQ(Form->pCursor->palette().color(QPalette::Window), QColor(0x80, 0x00, 0x00));
  EXPECT_EQ(Form->DrawButton->text(), "Draw");
  EXPECT_TRUE(Form->DrawButton->font().bold());
  EXPECT_EQ(Form->DrawButton->palette().color(QPalette::ButtonText), QColor(Qt::blue));
  EXPECT_EQ(Form->wLabel->text(), "Grid");
}

TEST_F(StartupTest, FieldsCarryTheirTagsAndInitialTexts) {
  // The index is the tag, so entry 0 is only a filler. Tags 1 to 3 are formulas, 4 to 7 the limits
  // of u and v, 8 the grid, 9 to 20 a minimum, value and maximum for each of p, q, r and s (q has
  // 12, 13, 14), and 21 to 23 the centre and radius.
  const char* const texts[] = {"",   "v(16 u^5 - 20 u^3 + 5 u)", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)",
                               "v",  "-1", "1", "-1", "1", "40", "-3", "1", "3", "-5", "1", "5",
                               "-3", "1",  "3", "-5", "1", "5",  "0",  "0", "0.1"};
  const QLineEdit* byName[] = {nullptr,          Form->f1Edit,    Form->f2Edit,    Form->f3Edit,
                               Form->uMinEdit,   Form->uMaxEdit,  Form->vMinEdit,  Form->vMaxEdit,
                               Form->gridEdit,   Form->pMinEdit,  Form->pEdit,     Form->pMaxEdit,
                               Form->qMinEdit,   Form->qEdit,     Form->qMaxEdit,  Form->rMinEdit,
                               Form->rEdit,      Form->rMaxEdit,  Form->sMinEdit,  Form->sEdit,
                               Form->sMaxEdit,   Form->centerUEdit, Form->centerVEdit, Form->radiusEdit};
  // Starts at 1 because byName[0] is null. The lookup by tag and the field's own "Tag" property
  // are checked separately, so a field with a wrong tag shows up in either direction.
  for (int tag = 1; tag <= 23; ++tag) {
    SCOPED_TRACE(tag);
    EXPECT_EQ(Form->EditWithTag(tag), byName[tag]);
    EXPECT_EQ(byName[tag]->property("Tag").toInt(), tag);
    EXPECT_EQ(byName[tag]->text(), texts[tag]);
  }
}

TEST_F(StartupTest, MenusHaveTheirCaptionsShortcutsAndStartStates) {
  const struct {
    const QAction* item;
    const char* caption;
    const char* shortcut;
    bool enabled;
  } cases[] = {
      {Form->AboutOrbicut, "About Orbicut...", "", true},
      {Form->Open1, "&Open...", "Ctrl+O", true},
      {Form->Save1, "Save", "Ctrl+S", false},
      {Form->SaveAs1, "Save As...", "Ctrl+Shift+S", false},
      {Form->DrawItem, "Draw", "F5", true},
      {Form->Undo1, "Undo", "Ctrl+Z", true},
      {Form->Redo1, "Redo", "Ctrl+Shift+Z", true},
      {Form->MouseAndKeys1, "Mouse and keys", "", true},
      {Form->Print2D, "Print Curve...", "Ctrl+P", true},
      {Form->Print3D, "Print Surface...", "", false},
      {Form->Quit1, "Quit", "Ctrl+Q", true},
      {Form->ColorPalettes, "Color Palettes", "", true},
      {Form->DrawOnSphere1, "Draw on Sphere", "", true},
      {Form->DrawStereographic1, "Draw Stereographic Projection", "", true},
      {Form->DrawOnParametersPlane1, "Draw on Parameters Plane", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    EXPECT_EQ(c.item->text(), c.caption);
    // An empty string gives an empty key sequence, which equals that of an action without a
    // shortcut.
    EXPECT_EQ(c.item->shortcut(), QKeySequence(c.shortcut));
    EXPECT_EQ(c.item->isEnabled(), c.enabled);
  }

  // Listed in the order of their data values 0, 1, 2. The checked one, 1, has to agree with the
  // ViewMode that the curve view starts with.
  const QAction* radios[] = {Form->DrawOnSphere1, Form->DrawStereographic1,
                             Form->DrawOnParametersPlane1};
  for (int tag = 0; tag < 3; ++tag) {
    EXPECT_EQ(radios[tag]->data().toInt(), tag);
    EXPECT_EQ(radios[tag]->actionGroup(), radios[0]->actionGroup());
    EXPECT_EQ(radios[tag]->isChecked(), tag == 1);
  }
}

TEST_F(StartupTest, StateStartsUndrawnWithTheStereographicView) {
  // The indices -2 to 0 lie before the texts of the fields, which are stored under their tags from
  // 1 on.
  EXPECT_EQ(Form->Document.EditFStrings[-2], "OrbFile");
  EXPECT_EQ(Form->Document.EditFStrings[-1], "0");
  EXPECT_EQ(Form->Document.EditFStrings[0], "23");
  // The node storage has its full size before anything is traced; NodeCount() alone tells how many
  // nodes are in use.
  EXPECT_EQ(Form->Cut.Curve.Nodes.size(), 1000u);
  EXPECT_EQ(Form->Cut.NodeCount(), 0);
  EXPECT_EQ(Form->CurveView.ViewMode, 1);
  EXPECT_TRUE(Form->CurveView.Projector == &TCurveView::StereoProj);
  EXPECT_DOUBLE_EQ(Form->CurveView.StereoScale, 98.4);
  EXPECT_FALSE(Form->Cut.SurfaceReady);
  // The drawing rectangles match the sizes of the two paint boxes, 400 and 492 pixels.
  EXPECT_EQ(Form->Cut.Rect3D.Right, 400);
  EXPECT_EQ(Form->CurveView.Rect2D.Bottom, 492);

  // Nothing drawn: both views show only their cleared background.
  for (TPaintBox* box : {Form->Drawing3D, Form->drawing2D}) {
    const QImage& picture = box->Surface();
    // The count of white pixels must equal the whole area, so a single pixel of another colour
    // fails the test.
    EXPECT_EQ(CountColour(picture, qRgb(255, 255, 255)), picture.width() * picture.height());
  }
}

TEST_F(StartupTest, InformBeepsOnlyForAMessage) {
  // The beeps are compared with a count taken beforehand, so earlier ones do not matter. An empty
  // message clears the line silently.
  const int before = BeepCount();
  Form->Inform("Something went wrong");
  EXPECT_EQ(BeepCount(), before + 1);
  EXPECT_EQ(StatusText(), "Something went wrong");
  Form->Inform("");
  EXPECT_EQ(BeepCount(), before + 1);
  EXPECT_EQ(StatusText(), "");
}

// The steps build on each other through the clipboard: Cut takes "0.1" from the radius, Paste puts
// it over the grid's "40", and Copy and Paste bring it back into the radius field, which Cut left
// empty.
TEST_F(StartupTest, EditMenuActsOnTheFocusedField) {
  Form->activateWindow();
  Form->radiusEdit->setFocus();
  // Focus may arrive only after the window has become active, so events are processed until it
  // does. Triggering the command earlier could act on another field.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Form->radiusEdit; }));
  Form->radiusEdit->selectAll();
  Form->Cut1->trigger();
  EXPECT_EQ(Form->radiusEdit->text(), "");

  Form->gridEdit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Form->gridEdit; }));
  // With everything selected, Paste replaces the old text; otherwise "0.1" would be inserted into
  // "40".
  Form->gridEdit->selectAll();
  Form->Paste1->trigger();
  EXPECT_EQ(Form->gridEdit->text(), "0.1");

  Form->gridEdit->selectAll();
  Form->Copy1->trigger();
  Form->radiusEdit->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Form->radiusEdit; }));
  Form->Paste1->trigger();
  EXPECT_EQ(Form->radiusEdit->text(), "0.1");
}

TEST_F(StartupTest, QuitClosesTheWindow) {
  ASSERT_TRUE(Form->isVisible());
  Form->Quit1->trigger();
  EXPECT_FALSE(Form->isVisible());
}

TEST_F(StartupTest, QuitDoesNothingWhilePrinting) {
  // The flag is set by hand, so no print job is needed to see that Quit leaves the window open.
  Form->Document.File.PrintingNow = true;
  Form->Quit1->trigger();
  EXPECT_TRUE(Form->isVisible());
}

// An object whose event handler fails, as a command with a bad file would.
class FailingReceiver : public QObject {
 public:
  bool event(QEvent*) override { throw std::runtime_error("Cannot open file \"x.oRb\""); }
};

// Needs no form: sendEvent passes through the application object's notify, and the exception has
// to be caught before control returns to the caller.
TEST(GeneralErrorHandler, ShowsTheMessageOfAnEscapedErrorAndGoesOn) {
  QStringList shown;
  // The hook is global and the replacement captures a local list by reference, so the original
  // must be put back before the test ends, or a later error would write to a list that is gone.
  const TErrorMessageShower original = ShowErrorMessage;
  ShowErrorMessage = [&](const QString& message) { shown << message; };
  FailingReceiver receiver;
  QEvent event(QEvent::User);
  // sendEvent delivers at once, so the receiver and the event can live on the stack and the list
  // is complete when the call returns.
  EXPECT_NO_THROW(QCoreApplication::sendEvent(&receiver, &event));
  ShowErrorMessage = original;
  // Comparing whole lists also checks that the message was shown exactly once.
  EXPECT_EQ(shown, QStringList{"Cannot open file \"x.oRb\""});
}

}  // namespace
