/*
 * Shows the diagram as a stored picture with the cut's cross painted over it, and turns pointer
 * positions into values and radii. Show, ShowNone and a resize redraw the picture, while ShowCross
 * only asks for a repaint. Painting, hover text and clicks take their mapping from Frame, so they
 * agree on where a value lies. The class changes no cut itself: it calls Reach, Settled and Hover,
 * and the cross moves when ShowCross is called.
 */
#include "CriticalRadiiDiagramPlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

#include "Canvas.h"
#include "CriticalRadii.h"

namespace {

const QColor CrossColour(0xC0, 0x00, 0x00);
constexpr double CrossWidth = 1;
// A curve this close to the pointer, in pixels, is under it.
constexpr double HoverPixels = 4;
constexpr int ShownDigits = 6;

// Projects p on the segment and holds the foot between its ends. From (0, 0) to (10, 0), the point
// (13, 4) gives t = 1.3, held to 1, and so the distance 5 to the end. A segment of no length
// counts as its point, which avoids a division by zero.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
  const QPointF d = p - (a + t * ab);
  return std::hypot(d.x(), d.y());
}

}  // namespace

TCriticalRadiiDiagramPlot::TCriticalRadiiDiagramPlot(QWidget* parent, std::function<void(double, double)> Reach,
                                                     std::function<void()> Settled,
                                                     std::function<void(const QString&)> Hover)
    : QWidget(parent), Reach(std::move(Reach)), Settled(std::move(Settled)), Hover(std::move(Hover)) {
  // Without tracking, Qt reports moves only while a button is held, and the hover text would not
  // follow a free pointer.
  setMouseTracking(true);
  setMinimumSize(DiagramPictureSize / 2);
  setCursor(Qt::CrossCursor);
}

void TCriticalRadiiDiagramPlot::Show(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings) {
  Diagram = diagram;
  Settings = settings;
  DrawPicture();
}

void TCriticalRadiiDiagramPlot::ShowNone() {
  Diagram.reset();
  DrawPicture();
}

void TCriticalRadiiDiagramPlot::ShowCross(double value, double radius) {
  const QPointF cross(value, radius);
  if (Cross == cross) return;
  Cross = cross;
  update();
}

TDiagramFrame TCriticalRadiiDiagramPlot::Frame() const {
  return DiagramFrame(size(), Diagram ? *Diagram : TCriticalRadiiDiagram{}, Settings);
}

// Through the canvas, as the export draws it; the cross alone is drawn at
// each paint.
void TCriticalRadiiDiagramPlot::DrawPicture() {
  Picture = QImage(size(), QImage::Format_RGB32);
  // A new QImage has undefined contents, so it is filled even when there is no diagram to draw.
  Picture.fill(Qt::white);
  if (Diagram) {
    TCanvas canvas(&Picture);
    DrawDiagram(canvas, size(), *Diagram, Settings);
    canvas.Release();
  }
  update();
}

void TCriticalRadiiDiagramPlot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, Picture);
  if (!Diagram || !Cross) return;
  const TDiagramFrame frame = Frame();
  const QPointF at = frame.At(Cross->x(), Cross->y());
  // The cut may lie outside the range plotted, and its lines must not run over the margins.
  painter.setClipRect(frame.Plot);
  painter.setPen(QPen(CrossColour, CrossWidth));
  painter.drawLine(QPointF(at.x(), frame.Plot.top()), QPointF(at.x(), frame.Plot.bottom()));
  painter.drawLine(QPointF(frame.Plot.left(), at.y()), QPointF(frame.Plot.right(), at.y()));
}

void TCriticalRadiiDiagramPlot::resizeEvent(QResizeEvent*) { DrawPicture(); }

// Each stretch between two samples names the kind its later point has, as
// it is drawn in that kind's colour.
QString TCriticalRadiiDiagramPlot::TextAt(const QPointF& point) const {
  const TDiagramFrame frame = Frame();
  if (!Diagram || !frame.Plot.contains(point)) return {};
  QStringList kinds;
  for (const TDiagramCurve& curve : Diagram->Curves) {
    const auto at = [&](const TDiagramPoint& p) { return frame.At(Diagram->Values[p.Sample], p.Row.Radius); };
    // The first point is paired with itself, so a curve of a single point can be found too. The
    // first stretch near enough ends the search in its curve, and a kind shared by several curves
    // is named once.
    for (std::size_t k = 0; k < curve.Points.size(); ++k) {
      const QPointF a = at(curve.Points[k == 0 ? 0 : k - 1]), b = at(curve.Points[k]);
      if (SegmentDistance(point, a, b) > HoverPixels) continue;
      const QString kind = CriticalKindName(curve.Points[k].Row);
      if (!kinds.contains(kind)) kinds.append(kind);
      break;
    }
  }
  QString text = QString("%1 = %2, radius = %3")
                     .arg(DiagramSubjectName(Settings.Subject))
                     .arg(frame.ValueAt(point.x()), 0, 'g', ShownDigits)
                     .arg(frame.RadiusAt(point.y()), 0, 'g', ShownDigits);
  if (!kinds.isEmpty()) text += ": " + kinds.join(", ");
  return text;
}

// A drag that leaves the plot is not held to its edge: Reach is not called again until the pointer
// is back inside.
bool TCriticalRadiiDiagramPlot::ReachAt(const QPointF& point) {
  const TDiagramFrame frame = Frame();
  if (!Diagram || !frame.Plot.contains(point)) return false;
  Reach(frame.ValueAt(point.x()), frame.RadiusAt(point.y()));
  return true;
}

void TCriticalRadiiDiagramPlot::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) ReachAt(event->position());
}

void TCriticalRadiiDiagramPlot::mouseMoveEvent(QMouseEvent* event) {
  Hover(TextAt(event->position()));
  // In a move event button() is always none, so the held buttons are asked for instead.
  if (event->buttons() & Qt::LeftButton) ReachAt(event->position());
}

void TCriticalRadiiDiagramPlot::mouseReleaseEvent(QMouseEvent* event) {
  // Called wherever the pointer is released, also outside the plot, so a drag that ends there is
  // settled too.
  if (event->button() == Qt::LeftButton && Diagram) Settled();
}

void TCriticalRadiiDiagramPlot::leaveEvent(QEvent*) { Hover({}); }
