#include "Canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Bitmap32.h"

namespace {

QPainter::CompositionMode CompositionOf(TPenMode mode) {
  switch (mode) {
    case TPenMode::Xor:
      return QPainter::RasterOp_SourceXorDestination;
    case TPenMode::NotXor:
      return QPainter::RasterOp_NotSourceXorDestination;
    case TPenMode::Copy:
      break;
  }
  return QPainter::CompositionMode_SourceOver;
}

// Points are cut to this before rounding to a pixel.
constexpr double PixelLimit = 1e9;

// Where a path through pixel coordinates p runs: half a pixel on, so that the
// path through a whole pixel passes its centre and covers the pixels the same
// line covers on an image.
QPointF PixelCentre(const QPointF& p) { return p + QPointF(0.5, 0.5); }

bool SamePen(const TPen& a, const TPen& b) {
  return a.Color == b.Color && a.Width == b.Width && a.Mode == b.Mode && a.Style == b.Style;
}

int RoundToPixel(double x) { return static_cast<int>(std::nearbyint(std::clamp(x, -PixelLimit, PixelLimit))); }

}  // namespace

QRect QtRect(const TRectangle& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

TPixelPoint NearestPixel(double x, double y) { return {RoundToPixel(x), RoundToPixel(y)}; }

TCanvas::TCanvas(QPaintDevice* device, TLineDrawing lines) : Device(device), Lines(lines) {}

TCanvas::~TCanvas() { Release(); }

QPainter& TCanvas::Painter() {
  EndPath();
  return ActivePainter();
}

QPainter& TCanvas::ActivePainter() {
  if (!OpenPainter) {
    OpenPainter = std::make_unique<QPainter>(Device);
    if (OpenPainter->isActive()) OpenPainter->setRenderHint(QPainter::Antialiasing, false);
  }
  return *OpenPainter;
}

void TCanvas::Release() {
  EndPath();
  if (OpenPainter && OpenPainter->isActive()) OpenPainter->end();
  OpenPainter.reset();
}

void TCanvas::ApplyPen(QPainter& painter, const TPen& pen) {
  const Qt::PenStyle style = pen.Style == TPenStyle::Dashed ? Qt::DashLine : Qt::SolidLine;
  painter.setPen(QPen(pen.Color, pen.Width, style, Qt::RoundCap, Qt::RoundJoin));
  painter.setCompositionMode(CompositionOf(pen.Mode));
}

QFont TCanvas::QtFont() const {
  QFont font(QString::fromStdString(Font.Name));
  // A line cell is about a fifth taller than the characters in it.
  const int pixels = Font.Height < 0 ? -Font.Height : Font.Height * 5 / 6;
  font.setPixelSize(pixels > 0 ? pixels : 1);
  font.setBold(Font.Bold);
  font.setItalic(Font.Italic);
  return font;
}

void TCanvas::MoveTo(int x, int y) { MoveTo(QPointF(x, y)); }

void TCanvas::LineTo(int x, int y) { LineTo(QPointF(x, y)); }

void TCanvas::MoveTo(const QPointF& p) {
  EndPath();
  Position = NearestPixel(p.x(), p.y());
  PathPosition = p;
}

void TCanvas::LineTo(const QPointF& p) {
  const TPixelPoint pixel = NearestPixel(p.x(), p.y());
  if (Lines == TLineDrawing::Paths) {
    ExtendPath(p);
  } else {
    DrawPixelLine(pixel.x, pixel.y);
  }
  Position = pixel;
  PathPosition = p;
}

void TCanvas::DrawPixelLine(int x, int y) {
  QPainter& painter = ActivePainter();
  ApplyPen(painter, Pen);
  const QPoint from(Position.x, Position.y), to(x, y);
  const int steps = std::max(std::abs(x - Position.x), std::abs(y - Position.y));
  if (steps == 1) {
    // A line of zero length draws nothing with a wide pen; the start pixel
    // must show whatever the pen's width.
    painter.drawPoint(from);
  } else if (steps > 1) {
    // Stop one step short of the end, which belongs to the next line.
    const QPointF step = QPointF(to - from) / steps;
    painter.drawLine(QPointF(from), QPointF(to) - step);
  }
}

// A repeated point adds nothing; a new pen begins a new piece where the
// last one ended.
void TCanvas::ExtendPath(const QPointF& to) {
  if (!Path.empty() && !SamePen(Pen, PathPen)) EndPath();
  if (Path.empty()) {
    PathPen = Pen;
    Path.push_back(PixelCentre(PathPosition));
  }
  if (PixelCentre(to) != Path.back()) Path.push_back(PixelCentre(to));
}

// A piece that never left its first pixel draws nothing, as on pixels.
void TCanvas::EndPath() {
  if (Path.size() >= 2) {
    QPainter& painter = ActivePainter();
    ApplyPen(painter, PathPen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(Path.data(), static_cast<int>(Path.size()));
  }
  Path.clear();
}

void TCanvas::FillRect(const TRectangle& rect) {
  if (Brush.Style == TBrushStyle::Clear) return;
  QPainter& painter = Painter();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.fillRect(QtRect(rect), Brush.Color);
}

void TCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  QPainter& painter = Painter();
  ApplyPen(painter, Pen);
  painter.setBrush(Brush.Style == TBrushStyle::Solid ? QBrush(Brush.Color) : QBrush(Qt::NoBrush));
  const QRect pixels(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
  if (Lines == TLineDrawing::Paths) {
    painter.drawEllipse(QRectF(pixels).translated(PixelCentre({0, 0})));
  } else {
    painter.drawEllipse(pixels);
  }
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
  QPainter& painter = Painter();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.setFont(QtFont());
  const QString qtext = QString::fromStdString(text);
  const QFontMetrics metrics(painter.font(), Device);
  const QRect box(x, y, metrics.horizontalAdvance(qtext), metrics.height());
  if (Brush.Style == TBrushStyle::Solid) painter.fillRect(box, Brush.Color);
  painter.setPen(Font.Color);
  painter.drawText(QPoint(x, y + metrics.ascent()), qtext);
}

int TCanvas::TextWidth(const std::string& text) {
  return QFontMetrics(QtFont(), Device).horizontalAdvance(QString::fromStdString(text));
}

int TCanvas::TextHeight() { return QFontMetrics(QtFont(), Device).height(); }

void TCanvas::Draw(int x, int y, TBitmap& bitmap) {
  const QImage& image = bitmap.Image();
  QPainter& painter = Painter();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(QPoint(x, y), image);
}

void TCanvas::StretchDraw(const TRectangle& rect, TBitmap& bitmap) {
  const QImage& image = bitmap.Image();
  QPainter& painter = Painter();
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
  painter.drawImage(QtRect(rect), image);
}

TColour TCanvas::Pixel(int x, int y) {
  auto* image = dynamic_cast<QImage*>(Device);
  if (!image || !image->valid(x, y)) return Qt::black;
  return QColor::fromRgb(image->pixel(x, y));
}
