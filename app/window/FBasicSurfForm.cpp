/*
 * Builds the main window and keeps its fields, status line and two views in step with the cut. The
 * constructor creates the controls and menus, then connects the handlers that use them, and sets
 * the starting state last. An edit field is known by its tag, which leads from a number to its
 * field and back. Both paint handlers ask Cut.SurfaceReady first and blank their view when there
 * is no drawn surface.
 */
#include "FBasicSurfForm.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <cmath>

#include "Beep.h"
#include "FRenderSurface.h"
#include "CriticalRadiiDiagramWindow.h"
#include "Overlays.h"
#include "CriticalRadiiWindow.h"
#include "PaintBox.h"
#include "Printer.h"
#include "ResStrings.h"

namespace {

constexpr int FormWidth = 930, FormHeight = 659;
constexpr int EditHeight = 21;
const QColor PanelColour(0xFF, 0xE3, 0xD2);
const QColor DrawCaptionColour(0x00, 0x00, 0xFF);
constexpr double DefaultStereoScale = 98.4;

// An invalid colour, as QColor() gives, leaves the panel unfilled, so that the parent's background
// shows through.
QFrame* CreatePanel(QWidget* parent, int left, int top, int width, int height,
                    const QColor& colour) {
  auto* panel = new QFrame(parent);
  panel->setGeometry(left, top, width, height);
  panel->setFrameShape(QFrame::NoFrame);
  if (colour.isValid()) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, colour);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
  }
  return panel;
}

// Labels sit in the narrow gaps between fixed-size fields, so they use a
// slightly smaller font than the fields.
constexpr double LabelPointSize = 8;

QLabel* CreateLabel(QWidget* parent, const QString& text, int left, int top) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(LabelPointSize);
  label->setFont(font);
  label->move(left, top);
  // The label is in no layout that would size it, so it is fitted to its text here, once the
  // smaller font is set.
  label->adjustSize();
  return label;
}

// A colour this part of the way from itself to the background.
constexpr double DisabledFading = 0.6;

// Mixes each channel on its own and rounds it. Red (255, 0, 0) on a grey of 240 gives 255 + 0.6 *
// (240 - 255) = 246 and 0 + 0.6 * 240 = 144, that is (246, 144, 144).
QColor Faded(const QColor& colour, const QColor& background) {
  const auto mix = [](int c, int b) { return static_cast<int>(std::lrint(c + DisabledFading * (b - c))); };
  return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                mix(colour.blue(), background.blue()));
}

// The edit field the Edit menu acts on.
QLineEdit* FocusedEdit() { return qobject_cast<QLineEdit*>(QApplication::focusWidget()); }

}  // namespace

// The order of the calls matters: ConnectExamples inserts its menu before Save1 in FileMenu, which
// CreateMenus sets, and ConnectLiveFields and ConnectMouse3D need the fields and the paint box
// from CreateControls. A new Connect call belongs after whatever creates the controls it uses.
TBasicSurfForm::TBasicSurfForm(QWidget* parent)
    : QMainWindow(parent), Cut(Document, {0, 0, View3DSize, View3DSize}), CurveView(Cut) {
  CreateControls();
  CreateMenus();
  ConnectFileCommands();
  ConnectRecentFiles();
  ConnectExamples();
  ConnectExportCommand();
  ConnectFilmCommand();
  ConnectPrintCommands();
  ConnectProgramCommands();
  ConnectPaletteCommands();
  ConnectCriticalRadii();
  ConnectCriticalRadiiDiagram();
  ConnectUnsavedWork();
  ConnectMouse3D();
  ConnectEdgeCursors();
  ConnectLiveFields();
  ConnectCurveViewMouse();
  ConnectGestureEnd();
  ConnectStatusLine();
  ConnectKeyCommands();
  ConnectHelp();
  OnCreateBasicForm();
}

TBasicSurfForm::~TBasicSurfForm() { OnDestroyForm(); }

void TBasicSurfForm::OnCreateBasicForm() {
  ShowFileInCaption();
  DrawButton->setText(ResStrings::sDraw);
  wLabel->setText(ResStrings::sGrid);
  wLabel->adjustSize();

  GammaPicker = std::make_unique<TGammaPicker>(this, *this);

  CurveView.StereoScale = DefaultStereoScale;
  CurveView.StereoCentre = {View2DMiddle, View2DMiddle};

  // Default ramps and background on both sides; the picker ends on side 0.
  GammaPicker->SetDefaultRamps();
  GammaPicker->ShowSide(1, false);
  GammaPicker->ShowSide(0, false);

  EndDragsAndPicture();
}

// Their closing repaints the surface view, which needs the cut.
void TBasicSurfForm::OnDestroyForm() {
  // Members are destroyed only after the destructor's body and child widgets later still, so
  // resetting these here closes them while Cut and Drawing3D exist.
  CriticalRadiiDiagramWindow.reset();
  CriticalRadiiWindow.reset();
  GammaPicker.reset();
}

// An empty text clears the status line without a beep, so a caller can pass on its error text
// unchecked, as OnMouseUp3D does after FinishView.
void TBasicSurfForm::Inform(const QString& text) {
  if (!text.isEmpty()) Beep();
  InfoBar->showMessage(text);
  HoverShown = false;
}

// The field shows the number the document takes.
void TBasicSurfForm::WriteNumberField(int tag, double value) {
  // setText also clears the field's modified flag, so OnChangeEditField does not take a centre or
  // radius written during a drag for the user's typing.
  EditFields[tag]->setText(Document.WriteNumber(tag, value));
}

// The tag is kept in two places: as a property, from which a handler learns which field it was
// given, and as the key in EditFields, by which WriteNumberField finds the field. Each field needs
// a tag of its own, since a second one with the same tag would replace the first in EditFields.
QLineEdit* TBasicSurfForm::CreateEdit(QWidget* parent, int tag, int left, int top, int width,
                                      const QString& text) {
  auto* edit = new QLineEdit(text, parent);
  edit->setGeometry(left, top, width, EditHeight);
  edit->setProperty("Tag", tag);
  EditFields[tag] = edit;
  return edit;
}

void TBasicSurfForm::CreateControls() {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  resize(FormWidth, FormHeight);
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Needs the size set by resize above. With an available area of 1920 by 1080 at the origin,
    // the centres are (959, 539) and (464, 329), which puts the window at (495, 210).
    move(screen->availableGeometry().center() - rect().center());
  }

  // The 3D view with the edge cursors of p (top), q (left), r (bottom), s (right)
  SurfacePanel = CreatePanel(client, 5, 0, 408, 408, PanelColour);
  Drawing3D = new TPaintBox(SurfacePanel, 4, 4, View3DSize, View3DSize);
  Drawing3D->setProperty("Tag", 1);
  Drawing3D->OnPaint = [this] { PaintBox3D(); };
  Drawing3D->ShowsPicture = [this] { return Cut.SurfaceReady; };
  // The cursors lie in the border the paint box leaves free: it starts 4 pixels in, and each
  // cursor is 4 pixels thick across its edge. Those of r and s start at 404, so they end at the
  // panel's side of 408.
  pCursor = CreatePanel(SurfacePanel, 200, 0, 5, 4, QColor(CursorRestColour));
  qCursor = CreatePanel(SurfacePanel, 0, 200, 4, 6, QColor(CursorRestColour));
  rCursor = CreatePanel(SurfacePanel, 204, 404, 6, 4, QColor(CursorRestColour));
  sCursor = CreatePanel(SurfacePanel, 404, 200, 4, 6, QColor(CursorRestColour));
  ParamCursors = {pCursor, qCursor, rCursor, sCursor};

  // The curve view
  CurvePanel = CreatePanel(client, 418, 0, 500, 500, PanelColour);
  CurvePanel->setProperty("Tag", 1);
  drawing2D = new TPaintBox(CurvePanel, 4, 4, View2DSize, View2DSize);
  drawing2D->OnPaint = [this] { PaintBox2D(); };
  drawing2D->ShowsPicture = [this] { return Cut.SurfaceReady; };

  // Formulas
  InputPanel = CreatePanel(client, 2, 412, 412, 88, QColor());
  CreateLabel(InputPanel, "x(u,v)=", 4, 12);
  CreateLabel(InputPanel, "y(u,v)=", 4, 35);
  CreateLabel(InputPanel, "z(u,v)=", 4, 62);
  f1Edit = CreateEdit(InputPanel, 1, 44, 9, 365, "v(16 u^5 - 20 u^3 + 5 u)");
  f2Edit = CreateEdit(InputPanel, 2, 44, 32, 365, "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)");
  f3Edit = CreateEdit(InputPanel, 3, 44, 59, 365, "v");

  // Parameter rectangle and grid
  LimitsPanel = CreatePanel(client, 34, 503, 300, 36, QColor());
  uMinEdit = CreateEdit(LimitsPanel, TagUMin, 0, 6, 36, "-1");
  CreateLabel(LimitsPanel, "<u<", 40, 9);
  uMaxEdit = CreateEdit(LimitsPanel, TagUMax, 66, 6, 36, "1");
  vMinEdit = CreateEdit(LimitsPanel, TagVMin, 112, 6, 36, "-1");
  CreateLabel(LimitsPanel, "<v<", 152, 9);
  vMaxEdit = CreateEdit(LimitsPanel, TagVMax, 178, 6, 36, "1");
  wLabel = CreateLabel(LimitsPanel, "Grid", 228, 9);
  gridEdit = CreateEdit(LimitsPanel, TagGrid, 258, 6, 36, "40");

  // Parameters: p and q in one panel, r and s in the other
  ParamsPanel = CreatePanel(client, 550, 506, 350, 34, QColor());
  Panel1 = CreatePanel(client, 552, 544, 350, 34, QColor());
  // The last three members point to the window's own field pointers, so that the loop below can
  // fill pMinEdit and the others through them.
  const struct {
    QFrame* panel;
    int left;
    const char* letter;
    const char* min;
    const char* value;
    const char* max;
    QLineEdit **minEdit, **valueEdit, **maxEdit;
  } params[] = {
      {ParamsPanel, 0, "p", "-3", "1", "3", &pMinEdit, &pEdit, &pMaxEdit},
      {ParamsPanel, 176, "q", "-5", "1", "5", &qMinEdit, &qEdit, &qMaxEdit},
      {Panel1, 0, "r", "-3", "1", "3", &rMinEdit, &rEdit, &rMaxEdit},
      {Panel1, 176, "s", "-5", "1", "5", &sMinEdit, &sEdit, &sMaxEdit},
  };
  // Each parameter takes three tags in a row: minimum, value, maximum. The live fields rely on the
  // value being at ParamMinTag(i) + 1. For q, i is 1 and left is 176, so its fields start at 176,
  // 244 and 296, and the last ends at 334, within the panel's 350.
  for (int i = 0; i < 4; ++i) {
    const auto& p = params[i];
    const int tag = ParamMinTag(i);
    *p.minEdit = CreateEdit(p.panel, tag, p.left, 6, 38, p.min);
    CreateLabel(p.panel, QString("<%1=").arg(p.letter), p.left + 41, 9);
    *p.valueEdit = CreateEdit(p.panel, tag + 1, p.left + 68, 6, 38, p.value);
    CreateLabel(p.panel, "<", p.left + 109, 9);
    *p.maxEdit = CreateEdit(p.panel, tag + 2, p.left + 120, 6, 38, p.max);
  }

  // Sphere
  CreateLabel(client, "center", 94, 545);
  centerUEdit = CreateEdit(client, TagCentreU, 134, 542, 34, "0");
  centerVEdit = CreateEdit(client, TagCentreV, 170, 542, 34, "0");
  CreateLabel(client, "radius", 252, 545);
  radiusEdit = CreateEdit(client, TagRadius, 290, 542, 60, "0.1");

  DrawButton = new QPushButton("Draw", client);
  DrawButton->setGeometry(419, 504, 94, 37);
  DrawButton->setFlat(true);
  QFont bold = DrawButton->font();
  bold.setBold(true);
  DrawButton->setFont(bold);
  SetDrawButtonColour(DrawCaptionColour);
  connect(DrawButton, &QPushButton::clicked, this, [this] { OnDrawCommand(); });

  // This bar is a plain child placed by hand, not the main window's own status bar, so it takes no
  // height from the central widget. It has no size grip, as it does not sit in the window's
  // corner.
  InfoBar = new QStatusBar(client);
  InfoBar->setGeometry(0, 585, 922, 20);
  InfoBar->setSizeGripEnabled(false);
}

void TBasicSurfForm::CreateMenus() {
  QMenu* file = FileMenu = menuBar()->addMenu("&File");
  AboutOrbicut = file->addAction("About Orbicut...");
  Open1 = file->addAction("&Open...");
  Open1->setShortcut(QKeySequence("Ctrl+O"));
  Save1 = file->addAction("Save");
  Save1->setShortcut(QKeySequence("Ctrl+S"));
  // Nothing is drawn yet; ShowDrawnSurface enables both save commands once a draw has succeeded.
  Save1->setEnabled(false);
  SaveAs1 = file->addAction("Save As...");
  SaveAs1->setEnabled(false);
  Print2D = file->addAction("Print Curve...");
  Print2D->setShortcut(QKeySequence("Ctrl+P"));
  Print3D = file->addAction("Print Surface...");
  Print3D->setEnabled(false);
  Quit1 = file->addAction("Quit");
  Quit1->setShortcut(QKeySequence("Ctrl+Q"));

  QMenu* edit = menuBar()->addMenu("&Edit");
  Cut1 = edit->addAction("Cut");
  Cut1->setShortcut(QKeySequence::Cut);
  Copy1 = edit->addAction("Copy");
  Copy1->setShortcut(QKeySequence::Copy);
  Paste1 = edit->addAction("Paste");
  Paste1->setShortcut(QKeySequence::Paste);
  connect(Cut1, &QAction::triggered, this, [this] {
    // Goes through EditFieldByMenu, because a change made from the menu brings no key release of
    // its own to redraw a live field. With no line edit in focus the command does nothing.
    if (QLineEdit* edit = FocusedEdit()) EditFieldByMenu(edit, &QLineEdit::cut);
  });
  connect(Copy1, &QAction::triggered, this, [] {
    // Copying leaves the text as it is, so there is no change to report.
    if (QLineEdit* edit = FocusedEdit()) edit->copy();
  });
  connect(Paste1, &QAction::triggered, this, [this] {
    if (QLineEdit* edit = FocusedEdit()) EditFieldByMenu(edit, &QLineEdit::paste);
  });
  ConnectUndo(edit);

  QMenu* preferences = PreferencesMenu = menuBar()->addMenu("&Preferences");
  ColorPalettes = preferences->addAction("Color Palettes");
  preferences->addSeparator();
  // An action group is exclusive by default: checking one of the three modes unchecks the other
  // two.
  auto* group = new QActionGroup(this);
  const struct {
    QAction** item;
    const char* caption;
    std::uint8_t tag;
  } modes[] = {
      {&DrawOnSphere1, "Draw on Sphere", ModeSphere},
      {&DrawStereographic1, "Draw Stereographic Projection", ModeStereographic},
      {&DrawOnParametersPlane1, "Draw on Parameters Plane", ModeParameterPlane},
  };
  for (const auto& mode : modes) {
    QAction* item = preferences->addAction(mode.caption);
    item->setCheckable(true);
    item->setData(mode.tag);
    group->addAction(item);
    connect(item, &QAction::triggered, this, [this, item] { OnDrawUpon(item); });
    *mode.item = item;
  }
  // setChecked does not emit triggered, so OnDrawUpon does not run here and CheckedUponItem has to
  // be set by hand to match.
  DrawStereographic1->setChecked(true);
  CheckedUponItem = DrawStereographic1;
}

// Disabled, the caption keeps its colour faded into the button's
// background, so that a disabled red "Draw" is told from a red one.
void TBasicSurfForm::SetDrawButtonColour(const QColor& colour) {
  QPalette palette = DrawButton->palette();
  // Active and Inactive get the same colour, so the caption does not change when the window loses
  // the focus.
  palette.setColor(QPalette::Active, QPalette::ButtonText, colour);
  palette.setColor(QPalette::Inactive, QPalette::ButtonText, colour);
  palette.setColor(QPalette::Disabled, QPalette::ButtonText,
                   Faded(colour, palette.color(QPalette::Disabled, QPalette::Button)));
  DrawButton->setPalette(palette);
}

// Repaints from what the cut holds, without computing the surface again. Without a drawn surface
// the view is filled blank, even if the renderer still has an earlier picture.
void TBasicSurfForm::PaintBox3D() {
  TCanvas& canvas = Drawing3D->Canvas();
  if (!Cut.SurfaceReady) {
    canvas.FillRect(Cut.Rect3D);
    return;
  }
  DrawSurfaceView(Cut, canvas);
  // The marks come last, because DrawSurfaceView starts by copying the renderer's bitmap over the
  // canvas and would cover them.
  DrawCriticalMarks(canvas);
}

// Draws the curve afresh in the current camera, or blanks the view under the same condition as
// PaintBox3D, so that the two views do not disagree.
void TBasicSurfForm::PaintBox2D() {
  TCanvas& canvas = drawing2D->Canvas();
  if (Cut.SurfaceReady) {
    CurveView.DrawCurve2D(canvas, CurveView.Rect2D);
  } else {
    canvas.FillRect(CurveView.Rect2D);
  }
}
