// The edge cursors: a small slider for each parameter on one edge of the 3D
// view (p top, q left, r bottom, s right). Dragging one writes the value
// into the parameter's field and, once a surface is drawn, renders it again
// with the camera kept and traces the curve again at every accepted step.
#include <QFrame>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>
#include <stdexcept>

#include "CursorTrack.h"
#include "EventHook.h"
#include "FBasicSurfForm.h"
#include "MouseInput.h"
#include "OCFunctDDDoubleSafe.h"
#include "ResStrings.h"

namespace {

// A step is taken once the pointer is more than this many pixels from the
// last accepted position, which keeps the number of renders down.
constexpr int GrabThreshold = 2;

const char* const MinMaxMessages[4] = {ResStrings::sPMinMax, ResStrings::sQMinMax,
                                       ResStrings::sRMinMax, ResStrings::sSMinMax};

// p and r run along the top and bottom edges, q and s along the sides.
bool Horizontal(int i) { return i % 2 == 0; }

void SetColour(QFrame* cursor, QRgb colour) {
  QPalette palette = cursor->palette();
  palette.setColor(QPalette::Window, QColor(colour));
  cursor->setPalette(palette);
}

bool HasColour(const QFrame* cursor, QRgb colour) {
  return cursor->palette().color(QPalette::Window) == QColor(colour);
}

}  // namespace

int CursorTrack::PositionOf(double value, double min, double max, int length) {
  const long double span = static_cast<long double>(max) - min;
  if (!(span > 0)) return Start;
  return static_cast<int>(std::nearbyint((static_cast<long double>(value) - min) * length / span + Start));
}

double CursorTrack::ValueAt(int position, double min, double max, int length) {
  return static_cast<double>(min + (static_cast<long double>(max) - min) * (position - Start) / length);
}

void TBasicSurfForm::ConnectEdgeCursors() {
  for (QFrame* cursor : ParamCursors) {
    cursor->setMouseTracking(true);
    new TEventHook(cursor, [this, cursor](QEvent* event) {
      switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
          const auto* mouse = static_cast<QMouseEvent*>(event);
          const TPixelPoint pixel = PixelOf(*mouse);
          OnMouseDownCursor(cursor, mouse->button(), pixel.x, pixel.y);
          return true;
        }
        case QEvent::MouseMove: {
          const auto* mouse = static_cast<QMouseEvent*>(event);
          const TPixelPoint pixel = PixelOf(*mouse);
          OnMouseMoveCursor(cursor, ShiftStateOf(*mouse), pixel.x, pixel.y);
          return true;
        }
        case QEvent::MouseButtonRelease:
          OnMouseUpCursor(cursor);
          return true;
        default:
          return false;
      }
    });
  }
  // The window's own area: moves over the other controls stay with them.
  centralWidget()->setMouseTracking(true);
  new TEventHook(centralWidget(), [this](QEvent* event) {
    if (event->type() == QEvent::MouseMove) MovingMouseInForm(ShiftStateOf(*static_cast<QMouseEvent*>(event)));
    return false;
  });
}

int TBasicSurfForm::CursorIndex(const QObject* cursor) const {
  for (int i = 0; i < 4; ++i)
    if (ParamCursors[i] == cursor) return i;
  return -1;
}

int TBasicSurfForm::TrackLength(int i) const { return Horizontal(i) ? Cut.Rect3D.Right : Cut.Rect3D.Bottom; }

int TBasicSurfForm::CursorPosition(int i) const {
  return Horizontal(i) ? ParamCursors[i]->x() : ParamCursors[i]->y();
}

void TBasicSurfForm::MoveCursorTo(int i, int position) {
  QFrame* cursor = ParamCursors[i];
  if (Horizontal(i)) {
    cursor->move(position, cursor->y());
  } else {
    cursor->move(cursor->x(), position);
  }
}

void TBasicSurfForm::OnMouseDownCursor(QFrame* Sender, Qt::MouseButton button, int X, int Y) {
  Inform("");
  SetColour(Sender, CursorActiveColour);
  const int i = CursorIndex(Sender);
  if (button == Qt::LeftButton) {
    Drag.CursorDrag[i] = true;
    Drag.CursorGrab[i] = CursorPosition(i) + (Horizontal(i) ? X : Y);
  }
  Drag.CursorMoved.fill(false);
}

void TBasicSurfForm::OnMouseMoveCursor(QFrame* Sender, TShiftState shift, int X, int Y) {
  EndGesturesWithoutButton(shift);
  if (!HasColour(Sender, CursorActiveColour)) SetColour(Sender, CursorActiveColour);
  int moved = -1;
  for (int i = 0; i < 4 && moved < 0; ++i)
    if (Drag.CursorDrag[i] && ParamCursors[i] == Sender) moved = i;

  try {
    if (!Cut.SurfaceReady) ReadRangesFromFields();
    if (moved < 0) return;
    const int position = CursorPosition(moved) + (Horizontal(moved) ? X : Y);
    const bool accepted =
        std::abs(position - Drag.CursorGrab[moved]) > GrabThreshold && position >= CursorTrack::Start &&
        position <= CursorTrack::Start + TrackLength(moved) && position != CursorPosition(moved);
    if (!accepted) return;
    DragCursorTo(moved, position);
  } catch (const std::exception& failure) {
    Inform(QString::fromStdString(failure.what()));
    return;
  }
  if (Cut.SurfaceReady) RenderWithKeptView();
}

// Before the first draw the ranges come from the fields as they stand.
void TBasicSurfForm::ReadRangesFromFields() {
  const QLineEdit* rangeFields[8] = {pMinEdit, pMaxEdit, qMinEdit, qMaxEdit,
                                     rMinEdit, rMaxEdit, sMinEdit, sMaxEdit};
  for (int k = 0; k < 8; ++k) Document.Surface.ParamRange[k] = EvaluateFieldText(rangeFields[k]->text());
  for (int i = 0; i < 4; ++i)
    if (!(Document.Surface.ParamRange[2 * i] < Document.Surface.ParamRange[2 * i + 1]))
      throw std::runtime_error(MinMaxMessages[i]);
}

void TBasicSurfForm::DragCursorTo(int i, int position) {
  Drag.CursorMoved[i] = true;
  Drag.CursorGrab[i] = position;
  MoveCursorTo(i, position);
  SetParameterValue(i, CursorTrack::ValueAt(position, Document.Surface.ParamRange[2 * i],
                                            Document.Surface.ParamRange[2 * i + 1], TrackLength(i)));
}

// The value into the parameter's field, shown at once.
void TBasicSurfForm::SetParameterValue(int i, double value) {
  Document.SetParameterValue(i, value);
  QLineEdit* field = EditWithTag(ParamMinTag(i) + 1);
  field->setText(Document.EditFStrings[ParamMinTag(i) + 1]);
  field->repaint();
}

void TBasicSurfForm::PlaceCursor(int i) {
  MoveCursorTo(i, CursorTrack::PositionOf(Document.Surface.ParamValue[i], Document.Surface.ParamRange[2 * i],
                                          Document.Surface.ParamRange[2 * i + 1], TrackLength(i)));
}

// The sphere's centre stays at its point of space, so the curve shows how
// the changed surface meets the unchanged sphere.
TCutStep TBasicSurfForm::RenderWithKeptView() {
  Document.ApplyParameterValues();
  const TCutStep rendered = Cut.RenderKeptView();
  if (rendered.Succeeded()) {
    ShowViews();
  } else {
    ShowNoSurface(QString::fromStdString(*rendered.Failure));
  }
  return rendered;
}

// Releasing a cursor traces the curve once more, although the last step
// already did.
void TBasicSurfForm::OnMouseUpCursor(QFrame* Sender) {
  SetColour(Sender, CursorRestColour);
  bool draggedAndMoved = false;
  for (int i = 0; i < 4; ++i)
    draggedAndMoved = draggedAndMoved || (Drag.CursorDrag[i] && Drag.CursorMoved[i]);
  if (Cut.SurfaceReady && draggedAndMoved) {
    TraceAndShow();
    TakeUndoStep();
  }
  Drag.CursorDrag.fill(false);
}

// As the releases would, without their last trace.
void TBasicSurfForm::EndCursorDrags() {
  for (int i = 0; i < 4; ++i)
    if (Drag.CursorDrag[i]) SetColour(ParamCursors[i], CursorRestColour);
  Drag.CursorDrag.fill(false);
}

// The pointer is on the window itself, off the cursors and the views.
void TBasicSurfForm::MovingMouseInForm(TShiftState shift) {
  EndGesturesWithoutButton(shift);
  for (QFrame* cursor : ParamCursors)
    if (cursor->isVisible() && HasColour(cursor, CursorActiveColour)) SetColour(cursor, CursorRestColour);
}
