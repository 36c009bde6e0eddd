// A small drawing surface with the pen, brush and font state of a classic
// canvas, over any Qt paint device: an off-screen image or a printer.
#pragma once

#include <QColor>
#include <QFont>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "Vectors.h"

class QPaintDevice;
class TBitmap;

// The colour of a pen, brush or font.
using TColour = QColor;

// How a pen combines with what is already drawn.
enum class TPenMode { Copy, Xor, NotXor };
enum class TBrushStyle { Solid, Clear };

// The Qt rectangle of Left..Right-1 by Top..Bottom-1.
QRect QtRect(const TRectangle& rect);

// The pixel a real point of pixel coordinates falls on; a point far outside
// any picture (near a projection's pole) stays a whole number far outside.
TPixelPoint NearestPixel(double x, double y);

// How a canvas draws its lines. On pixels (an image, the screen) each LineTo
// is drawn at once and leaves its end pixel to the next line. For a vector
// document (SVG, PDF, a printer) the lines from one MoveTo on are joined into
// one path, with round joins, and drawn as one piece when the chain ends: at
// a MoveTo, a change of pen, any other drawing, or Release.
enum class TLineDrawing { Pixels, Paths };

// A dashed line stays dashed along a whole path, across its joins.
enum class TPenStyle { Solid, Dashed };

struct TPen {
  TColour Color = Qt::black;
  // In the device's units: pixels, or points in an SVG or PDF picture.
  double Width = 1;
  TPenMode Mode = TPenMode::Copy;
  TPenStyle Style = TPenStyle::Solid;
};

struct TBrush {
  TColour Color = Qt::white;
  TBrushStyle Style = TBrushStyle::Solid;
};

struct TFont {
  std::string Name = "Arial";
  // Negative: the character height in pixels; positive: the height of the
  // whole line cell in pixels.
  int Height = -13;
  bool Bold = false;
  bool Italic = false;
  TColour Color = Qt::black;
};

// The canvas opens its painter on the first drawing call and keeps it open,
// so on a printer the whole job runs through one painter; Release() ends it
// (on a printer that ends the document).
class TCanvas {
 public:
  explicit TCanvas(QPaintDevice* device, TLineDrawing lines = TLineDrawing::Pixels);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  TPen Pen;
  TBrush Brush;
  TFont Font;

  // Straight line from the current position to (x, y), which becomes the
  // current position; the end pixel itself is not drawn.
  void MoveTo(int x, int y);
  void LineTo(int x, int y);
  // The same for a real point of pixel coordinates: rounded to its pixel on
  // pixels, kept exact in a path, so a vector document is as precise as the
  // points it is given.
  void MoveTo(const QPointF& p);
  void LineTo(const QPointF& p);
  TPixelPoint PenPos() const { return Position; }

  // Fills Left..Right-1 by Top..Bottom-1 with the brush (nothing when the
  // brush is clear).
  void FillRect(const TRectangle& rect);
  // The ellipse inscribed in the rectangle, filled with the brush and
  // outlined with the pen.
  void Ellipse(int x1, int y1, int x2, int y2);

  // Writes text with its top-left corner at (x, y), on the brush colour
  // unless the brush is clear.
  void TextOut(int x, int y, const std::string& text);
  int TextWidth(const std::string& text);
  // The height of the box TextOut writes a line in with the current font.
  int TextHeight();

  void Draw(int x, int y, TBitmap& bitmap);
  void StretchDraw(const TRectangle& rect, TBitmap& bitmap);

  // The colour at one pixel; only an image can be read, other devices give
  // black.
  TColour Pixel(int x, int y);

  // The open painter, for what the canvas itself does not offer (clipping
  // regions of a printer, for example), with the lines before drawn.
  QPainter& Painter();
  void Release();

 private:
  QPainter& ActivePainter();
  static void ApplyPen(QPainter& painter, const TPen& pen);
  QFont QtFont() const;
  void DrawPixelLine(int x, int y);
  void ExtendPath(const QPointF& to);
  void EndPath();

  QPaintDevice* Device;
  TLineDrawing Lines;
  std::unique_ptr<QPainter> OpenPainter;
  TPixelPoint Position;
  // The exact current position of a path.
  QPointF PathPosition;
  // The path being joined, and the pen it began with.
  std::vector<QPointF> Path;
  TPen PathPen;
};
