// The main window's side of the critical radii: Preferences' "Critical
// Radii", which opens their window; the list, which follows the surface and
// the centre while the window is shown; the choice of a row, which takes the
// radius field there and draws; and the marks of the critical points on the
// surface view, each kind in a colour of its own, the chosen one ringed.
#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>
#include <charconv>
#include <exception>
#include <iterator>

#include "Canvas.h"
#include "CriticalRadii.h"
#include "CriticalRadiiWindow.h"
#include "EventHook.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

namespace {

const char* const MenuCaption = "Critical Radii";
const char* const NoSurfaceText = "No surface is drawn.";
const char* const NoneFoundText = "No critical radius was found.";

const QColor MarkOutline(0x00, 0x00, 0x00);
const QColor ChosenRing(0x00, 0x00, 0x00);
constexpr int MarkHalf = 3, ChosenRingHalf = 7;
constexpr int WindowGap = 8;

// The text that reads back as exactly x, in the fixed notation the formulas
// read: a text of four characters would miss a critical radius by up to a
// few thousandths.
QString ExactFieldText(double x) {
  char text[400];  // the longest double in fixed notation has 330 characters
  const auto end = std::to_chars(std::begin(text), std::end(text), x, std::chars_format::fixed).ptr;
  return QString::fromLatin1(text, static_cast<int>(end - text));
}

}  // namespace

void TBasicSurfForm::ConnectCriticalRadii() {
  CriticalRadiiWindow = std::make_unique<TCriticalRadiiWindow>(
      this, [this](std::size_t row) { ReachCriticalRadius(row, CriticalRadiiWindow->Side()); },
      [this](int direction) { StepCriticalRadius(direction); });
  // Certified rows replace the grid's in the window and in the marks.
  Cut.CriticalRadii->Certified = [this] {
    if (!CriticalRadiiShown()) return;
    FollowCriticalRadii();
    Drawing3D->Invalidate();
  };
  // Shown or hidden, the window's marks come or go with a fresh picture.
  new TEventHook(CriticalRadiiWindow.get(), [this](QEvent* event) {
    if (event->type() == QEvent::Hide) Drawing3D->Invalidate();
    return false;
  });

  // Last in the Preferences menu, after the curve view's modes.
  auto* preferences = qobject_cast<QMenu*>(ColorPalettes->parent());
  preferences->addSeparator();
  CriticalRadii1 = preferences->addAction(MenuCaption);
  connect(CriticalRadii1, &QAction::triggered, this, [this] { OnCriticalRadii(); });
}

// Also while the window goes, at the window's end.
bool TBasicSurfForm::CriticalRadiiShown() const { return CriticalRadiiWindow && CriticalRadiiWindow->isVisible(); }

// At first beside the main window where the screen has room for it: on its
// right, else below it, else on its left; else in the screen's lower right
// corner, over the parameters' fields rather than over the views.
void TBasicSurfForm::PlaceCriticalRadiiWindow() {
  CriticalRadiiPlaced = true;
  const QRect main = frameGeometry();
  const QSize size = CriticalRadiiWindow->frameGeometry().size();
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect(main.topLeft(), main.size() + size);
  const QPoint places[] = {main.topRight() + QPoint(WindowGap, 0), main.bottomLeft() + QPoint(0, WindowGap),
                           main.topLeft() - QPoint(WindowGap + size.width(), 0)};
  for (const QPoint& at : places) {
    if (room.contains(QRect(at, size))) {
      CriticalRadiiWindow->move(at);
      return;
    }
  }
  CriticalRadiiWindow->move(std::max(room.left(), room.right() + 1 - size.width()),
                            std::max(room.top(), room.bottom() + 1 - size.height()));
}

void TBasicSurfForm::OnCriticalRadii() {
  if (!CriticalRadiiPlaced) PlaceCriticalRadiiWindow();
  CriticalRadiiWindow->show();
  CriticalRadiiWindow->raise();
  CriticalRadiiWindow->activateWindow();
  // The keys that step between radii act at once.
  CriticalRadiiWindow->Table->setFocus();
  FollowCriticalRadii();
  Drawing3D->Invalidate();
}

// The list does not depend on the radius: a new radius keeps it, and only
// the chosen row goes once the radius is no longer the one it reached.
void TBasicSurfForm::FollowCriticalRadii() {
  if (!CriticalRadiiShown()) return;
  if (!Cut.SurfaceReady) {
    CriticalRadiiWindow->ShowWithoutRows(NoSurfaceText);
    return;
  }
  // A search that fails says why in place of the rows.
  const std::vector<TCriticalRadius>* found = nullptr;
  try {
    found = &Cut.CriticalRadii->Current(TCertification::Live);
  } catch (const std::exception& failure) {
    CriticalRadiiWindow->ShowWithoutRows(QString::fromStdString(failure.what()));
    return;
  }
  const std::vector<TCriticalRadius>& rows = *found;
  if (Cut.CriticalRadii->Chosen && Cut.CriticalRadii->Chosen->Radius != Cut.Sphere.Radius) Cut.CriticalRadii->Chosen.reset();
  if (rows.empty()) {
    CriticalRadiiWindow->ShowWithoutRows(NoneFoundText);
  } else {
    const double parameters = std::max(Document.Surface.UVMax.u - Document.Surface.UVMin.u, Document.Surface.UVMax.v - Document.Surface.UVMin.v);
    CriticalRadiiWindow->ShowRows(rows, Cut.CriticalRadii->Revision(), Cut.CriticalRadii->ChosenRow(),
                                  {parameters, Cut.Renderer->BoxDiagonal}, Cut.CriticalRadii->State());
  }
}

void TBasicSurfForm::ShowCriticalRadii() {
  FollowCriticalRadii();
  DrawCriticalMarks(Drawing3D->Canvas());
}

// As typing the radius does: the radius field takes the value, and the form
// is drawn.
void TBasicSurfForm::ReachCriticalRadius(std::size_t row, TCriticalSide side) {
  if (!Cut.SurfaceReady) return;
  const std::vector<TCriticalRadius>& rows = Cut.CriticalRadii->Current(TCertification::Live);
  if (row >= rows.size()) return;
  const double radius = ReachedRadius(rows, row, side, Cut.Renderer->BoxDiagonal);
  radiusEdit->setText(ExactFieldText(radius));
  radiusEdit->setCursorPosition(0);  // the number's first digits in view
  Cut.CriticalRadii->Chosen = TCriticalRadiiList::TChoice{row, radius};
  OnDrawIt();
}

void TBasicSurfForm::StepCriticalRadius(int direction) {
  if (!Cut.SurfaceReady) return;
  const std::optional<std::size_t> row =
      SteppedRow(Cut.CriticalRadii->Current(TCertification::Live), Cut.Sphere.Radius, direction, Cut.Renderer->BoxDiagonal);
  if (row) ReachCriticalRadius(*row, CriticalRadiiWindow->Side());
}

// Only while the window is shown, and only from a list that belongs to the
// surface and the centre drawn; points the surface hides are not marked.
void TBasicSurfForm::DrawCriticalMarks(TCanvas& canvas) {
  if (!CriticalRadiiShown() || !Cut.SurfaceReady || Cut.CriticalRadii->OutOfDate()) return;
  const TPen pen = canvas.Pen;
  const TBrush brush = canvas.Brush;
  const std::vector<TCriticalRadius>& rows = Cut.CriticalRadii->Rows();
  const std::optional<std::size_t> chosen = Cut.CriticalRadii->ChosenRow();
  for (std::size_t k = 0; k < rows.size(); ++k) {
    TPixelPoint at;
    if (!Cut.Renderer->PointShown(rows[k].P, at)) continue;
    canvas.Pen = {MarkOutline, 1, TPenMode::Copy};
    canvas.Brush = {CriticalKindColour(rows[k].Kind), TBrushStyle::Solid};
    canvas.Ellipse(at.x - MarkHalf, at.y - MarkHalf, at.x + MarkHalf + 1, at.y + MarkHalf + 1);
    if (chosen != k) continue;
    canvas.Pen = {ChosenRing, 2, TPenMode::Copy};
    canvas.Brush.Style = TBrushStyle::Clear;
    canvas.Ellipse(at.x - ChosenRingHalf, at.y - ChosenRingHalf, at.x + ChosenRingHalf + 1, at.y + ChosenRingHalf + 1);
  }
  canvas.Pen = pen;
  canvas.Brush = brush;
}
