// Help for the hand on the mouse: the Help menu with "Mouse and keys", a
// small window with the table of gestures and keys, and About; and the
// tooltips of the fields, the Draw button and the edge cursors.
#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "FBasicSurfForm.h"

namespace {

// One row of the help table. The pointers are to string literals, so a row owns nothing; where
// What is null, Does carries the heading's text.
struct TGesture {
  const char* What;
  const char* Does;
};

// A row without a gesture heads the rows below it.
const TGesture MouseAndKeys[] = {
    {nullptr, "The surface view (left)"},
    {"Hover", "the point under the pointer in the status line"},
    {"Right-drag", "turns the surface like a trackball"},
    {"Ctrl + right-drag", "moves it"},
    {"Shift + right-drag", "zooms: up enlarges"},
    {"Click on the surface", "puts the sphere's centre there"},
    {"Drag from there", "sets the radius; the curve is traced at every move"},
    {"Drag a marker on an edge", "moves its parameter: p top, q left, r bottom, s right"},
    {nullptr, "The curve view (right)"},
    {"Drag, on the sphere", "turns the sphere"},
    {"Drag up or down", "zooms the projection and the (u, v) plane"},
    {"Ctrl + drag", "moves them"},
    {nullptr, "Keys"},
    {"Return in a field, F5, Ctrl+Return", "Draw"},
    {"Ctrl+Z, Ctrl+Shift+Z", "undo and redo the definition"},
    {"Ctrl+O, Ctrl+S, Ctrl+Shift+S", "open, save, save as"},
    {"Ctrl+P", "print the curve"},
    {"Ctrl+Q", "quit"},
};

// Builds the rows as HTML in the order of the array. The texts go in unescaped, so a new row with
// < or & must spell them as HTML entities.
QString MouseAndKeysTable() {
  QString table = "<table cellspacing=4>";
  for (const TGesture& row : MouseAndKeys) {
    // The row for Ctrl+Q becomes two cells, "Ctrl+Q" and "quit"; a heading becomes one bold cell
    // across both columns.
    table += row.What ? QString("<tr><td>%1</td><td>%2</td></tr>").arg(row.What, row.Does)
                      : QString("<tr><td colspan=2><b>%1</b></td></tr>").arg(row.Does);
  }
  return table + "</table>";
}

// Tooltips of the fields by Tag.
struct TFieldTip {
  // Must lie in 1 to FieldCount and belong to a field already created: EditWithTag indexes its
  // array without a check.
  int Tag;
  const char* Tip;
};
const char* const FormulaTip = "a formula in u, v and the parameters p, q, r, s; Return draws";
const char* const ParameterTip =
    "its value, between its minimum and maximum; typing draws at once, and its marker on the view's edge drags it";

}  // namespace

// Runs after the File menu, the fields, the edge cursors and the Draw button exist, as it uses
// them all. About is moved, not made anew: removeAction only takes the action out of the File
// menu, so its connections stay as they were.
void TBasicSurfForm::ConnectHelp() {
  QMenu* help = menuBar()->addMenu("&Help");
  MouseAndKeys1 = help->addAction("Mouse and keys");
  connect(MouseAndKeys1, &QAction::triggered, this, [this] { OnMouseAndKeys(); });
  FileMenu->removeAction(AboutOrbicut);
  help->addAction(AboutOrbicut);
  ShowToolTips();
}

// A window of its own, beside the main one, that stays while the user tries
// what it says.
void TBasicSurfForm::OnMouseAndKeys() {
  // Built on the first call and reused after that, since closing a dialog only hides it. The main
  // window is its parent, yet the unique_ptr member is destroyed before the base class deletes its
  // children, so it is deleted once.
  if (!MouseAndKeysWindow) {
    MouseAndKeysWindow = std::make_unique<QDialog>(this);
    MouseAndKeysWindow->setWindowTitle("Mouse and keys");
    auto* layout = new QVBoxLayout(MouseAndKeysWindow.get());
    auto* text = new QLabel(MouseAndKeysTable(), MouseAndKeysWindow.get());
    text->setTextFormat(Qt::RichText);
    layout->addWidget(text);
  }
  // show() returns at once and leaves the main window usable, where exec() would block it. For a
  // window already open but covered, raise() brings it to the front.
  MouseAndKeysWindow->show();
  MouseAndKeysWindow->raise();
}

// Fields with a text of their own come from the list; those of the four parameters follow one
// pattern and are filled in by the loop.
void TBasicSurfForm::ShowToolTips() {
  const TFieldTip tips[] = {
      {1, FormulaTip},
      {2, FormulaTip},
      {3, FormulaTip},
      {TagUMin, "the least u"},
      {TagUMax, "the greatest u"},
      {TagVMin, "the least v"},
      {TagVMax, "the greatest v"},
      {TagGrid, "cells of the grid along u and along v, 20 to 127"},
      {TagCentreU, "u of the sphere's centre on the surface; typing draws at once, a click on the surface sets it"},
      {TagCentreV, "v of the sphere's centre on the surface; typing draws at once, a click on the surface sets it"},
      {TagRadius, "the sphere's radius; typing draws at once, a drag from the centre sets it"},
  };
  for (const TFieldTip& tip : tips) EditWithTag(tip.Tag)->setToolTip(tip.Tip);
  // A parameter has three consecutive tags: minimum, value, maximum. For i = 1 the letter is q,
  // and the tips read "the least q", "q: its value, ..." and "the greatest q". ParamCursors must
  // keep the same order p, q, r, s.
  for (int i = 0; i < 4; ++i) {
    const QString letter = QString("pqrs")[i];
    EditWithTag(ParamMinTag(i))->setToolTip("the least " + letter);
    EditWithTag(ParamMinTag(i) + 1)->setToolTip(letter + ": " + ParameterTip);
    EditWithTag(ParamMinTag(i) + 2)->setToolTip("the greatest " + letter);
    // A single arg() fills both places marked %1, so the letter is given once.
    ParamCursors[i]->setToolTip(QString("%1: drag along the edge to move %1 between its minimum and maximum").arg(letter));
  }
  DrawButton->setToolTip("reads the fields, draws the surface and traces the cut (Return, F5): navy when the "
                         "picture shows the fields, red when they changed since");
}
