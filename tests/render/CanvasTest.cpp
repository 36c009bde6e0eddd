// The Qt bitmap and canvas of the platform layer.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include "Bitmap32.h"
#include "Canvas.h"
#include "SvgPieces.h"
#include "VectorPicture.h"

namespace {

// Draws on small in-memory bitmaps, into an SVG picture and onto a PDF printer through TCanvas,
// then checks pixels, path points or file bytes. Most tests set the Pen or Brush of the canvas a
// bitmap hands out, draw, and read back with Pixel, relying on a new bitmap being black. Colours
// take two forms: words of the form 0xRRGGBB, which Pixel returns, and QColor, which pens and
// brushes take, so ColourOfPixel stands between them. Words written straight into a scan line go
// through ImageWord first.
constexpr TPixelWord Black = 0x000000, Red = 0xFF0000, Green = 0x00FF00, Blue = 0x0000FF;

TEST(Bitmap, PixelWordsRoundTripThroughScanLines) {
  TBitmap bitmap(5, 3);
  // 0xABCDEF has three different channels, so swapped red and blue would read back as 0xEFCDAB;
  // 0x000001 would show a lost lowest bit.
  const TPixelWord words[] = {0x123456, 0xABCDEF, 0x000001, 0xFFFFFF};
  for (int x = 0; x < 4; ++x) bitmap.ScanLine(2)[x] = ImageWord(words[x]);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(bitmap.Pixel(x, 2), words[x]);
  // The colour a viewer sees is the word's red, green and blue.
  EXPECT_EQ(bitmap.Image().pixelColor(0, 2), QColor(0x12, 0x34, 0x56));
  EXPECT_EQ(ColourOfPixel(0xABCDEF), QColor(0xAB, 0xCD, 0xEF));
}

TEST(Bitmap, ResizingKeepsTheCommonPart) {
  TBitmap bitmap(4, 4);
  bitmap.Canvas().Brush.Color = ColourOfPixel(Green);
  bitmap.Canvas().FillRect({0, 0, 4, 4});
  bitmap.SetSize(6, 2);
  EXPECT_EQ(bitmap.Width(), 6);
  EXPECT_EQ(bitmap.Height(), 2);
  // From 4 by 4 to 6 by 2 the common part is columns 0 to 3 of rows 0 and 1, so (3, 1) is its far
  // corner and (5, 1) is newly added.
  EXPECT_EQ(bitmap.Pixel(3, 1), Green);
  EXPECT_EQ(bitmap.Pixel(5, 1), Black);
  // The canvas draws on the resized image.
  bitmap.Canvas().FillRect({4, 0, 6, 2});
  // The brush was not set again, so green here also shows that it outlives the resize.
  EXPECT_EQ(bitmap.Pixel(5, 1), Green);
}

TEST(Bitmap, BitmapOfNoPixelsGrowsAgain) {
  struct Case {
    const char* what;
    int width, height;
  };
  const Case cases[] = {{"zero by zero", 0, 0}, {"zero wide", 0, 5}, {"zero high", 5, 0}, {"negative", -3, -2}};
  for (const Case& c : cases) {
    TBitmap bitmap(c.width, c.height);
    // For -3 by -2 the product would be 6 if the sizes were reported as given, so at least one of
    // them has to come back as 0.
    EXPECT_EQ(bitmap.Width() * bitmap.Height(), 0) << c.what;
    bitmap.SetSize(3, 2);
    // Fatal checks, because the pixel accesses below need this size.
    ASSERT_EQ(bitmap.Width(), 3) << c.what;
    ASSERT_EQ(bitmap.Height(), 2) << c.what;
    EXPECT_EQ(bitmap.Pixel(2, 1), Black) << c.what;
    bitmap.ScanLine(1)[2] = ImageWord(Red);
    EXPECT_EQ(bitmap.Pixel(2, 1), Red) << c.what;
    // Shrunk to nothing, even below, it grows again with the canvas on it.
    bitmap.SetSize(c.width - 1, c.height - 1);
    EXPECT_EQ(bitmap.Width() * bitmap.Height(), 0) << c.what;
    bitmap.SetSize(4, 4);
    ASSERT_EQ(bitmap.Width(), 4) << c.what;
    bitmap.Canvas().Brush.Color = ColourOfPixel(Green);
    bitmap.Canvas().FillRect({3, 3, 4, 4});
    EXPECT_EQ(bitmap.Pixel(3, 3), Green) << c.what;
    EXPECT_EQ(bitmap.Pixel(2, 2), Black) << c.what;
  }
}

// The rectangle is left, top, right, bottom: {2, 3, 5, 7} covers columns 2 to 4 and rows 3 to 6.
TEST(Canvas, FillRectCoversLeftTopButNotRightBottom) {
  TBitmap bitmap(10, 10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = ColourOfPixel(Red);
  canvas.FillRect({2, 3, 5, 7});
  EXPECT_EQ(bitmap.Pixel(2, 3), Red);
  EXPECT_EQ(bitmap.Pixel(4, 6), Red);
  EXPECT_EQ(bitmap.Pixel(5, 6), Black);
  EXPECT_EQ(bitmap.Pixel(4, 7), Black);
  // A clear brush makes FillRect draw nothing, and giving it a colour afterwards must not switch
  // the filling back on.
  canvas.Brush.Style = TBrushStyle::Clear;
  canvas.Brush.Color = ColourOfPixel(Blue);
  canvas.FillRect({0, 0, 10, 10});
  EXPECT_EQ(bitmap.Pixel(0, 0), Black);
}

TEST(Canvas, LinesRunFromTheCurrentPositionAndLeaveOutTheirEnd) {
  TBitmap bitmap(20, 20);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Pen.Color = ColourOfPixel(Green);
  canvas.MoveTo(2, 5);
  canvas.LineTo(12, 5);
  canvas.LineTo(12, 15);
  EXPECT_EQ(canvas.PenPos().x, 12);
  EXPECT_EQ(canvas.PenPos().y, 15);
  for (int x = 2; x < 12; ++x) EXPECT_EQ(bitmap.Pixel(x, 5), Green) << x;
  // The corner (12, 5) is left out by the first line and drawn as the start of the second, so
  // joined lines have no gap.
  for (int y = 5; y < 15; ++y) EXPECT_EQ(bitmap.Pixel(12, y), Green) << y;
  EXPECT_EQ(bitmap.Pixel(12, 15), Black);
  EXPECT_EQ(bitmap.Pixel(1, 5), Black);
  EXPECT_EQ(canvas.Pixel(12, 10), ColourOfPixel(Green));
}

// In a vector picture the lines of one piece are one path through the
// pixels' centres; a MoveTo, a new pen or other drawing ends a piece, and a
// piece that never leaves its pixel draws nothing, as on an image.
TEST(Canvas, VectorLinesJoinIntoOnePathAPiece) {
  const QColor red = ColourOfPixel(Red), blue = ColourOfPixel(Blue);
  const QByteArray svg = SvgPicture(QSize(20, 20), "pieces", [&](TCanvas& canvas) {
    canvas.Pen.Color = red;
    canvas.MoveTo(1, 1);
    canvas.LineTo(5, 1);
    // A repeated point adds nothing: the first expected path has three points, not four.
    canvas.LineTo(5, 1);
    canvas.LineTo(5, 5);
    canvas.Pen.Color = blue;
    // The new pen starts a new piece at the current position, so (5.5, 5.5) ends the red path and
    // begins the blue one.
    canvas.LineTo(9, 5);
    canvas.MoveTo(2, 9);
    canvas.LineTo(2, 9);
    canvas.MoveTo(3, 12);
    canvas.LineTo(6, 12);
    canvas.FillRect({15, 15, 20, 20});
    // The fill ended the piece but left the pen at (6, 12), where this line starts the last
    // expected path.
    canvas.LineTo(6, 15);
  });
  const struct {
    QColor stroke;
    std::vector<QPointF> points;
  } expected[] = {
      {red, {{1.5, 1.5}, {5.5, 1.5}, {5.5, 5.5}}},
      {blue, {{5.5, 5.5}, {9.5, 5.5}}},
      {blue, {{3.5, 12.5}, {6.5, 12.5}}},
      {blue, {{6.5, 12.5}, {6.5, 15.5}}},
  };
  const TSvgContents contents = ReadSvg(svg);
  ASSERT_TRUE(contents.WellFormed) << svg.toStdString();
  ASSERT_EQ(contents.Pieces.size(), std::size(expected)) << svg.toStdString();
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    EXPECT_EQ(contents.Pieces[k].Stroke, expected[k].stroke) << k;
    EXPECT_EQ(contents.Pieces[k].Points, expected[k].points) << k;
  }
}

// A real point stays exact in a path, half a pixel on like a whole pixel's
// centre, and falls on its nearest pixel on an image, as its rounded point
// would.
TEST(Canvas, RealPointsStayExactInPathsAndRoundOnPixels) {
  // The first point has a tie: its y of 2.5 has to fall on row 2, since the rounded drawing below
  // starts at (1, 2).
  const std::vector<QPointF> points = {{1.23456, 2.5}, {7.89123, 3.25}, {11.4, 14.6}, {2.51, 17.49}};
  const auto draw = [&points](TCanvas& canvas) {
    canvas.Pen.Color = ColourOfPixel(Red);
    canvas.MoveTo(points[0]);
    for (std::size_t k = 1; k < points.size(); ++k) canvas.LineTo(points[k]);
  };
  const TSvgContents contents = ReadSvg(SvgPicture(QSize(20, 20), "exact", draw));
  ASSERT_EQ(contents.Pieces.size(), 1u);
  ASSERT_EQ(contents.Pieces[0].Points.size(), points.size());
  for (std::size_t k = 0; k < points.size(); ++k) {
    const QPointF expected = points[k] + QPointF(0.5, 0.5);
    // The tolerance allows for decimals cut in the SVG text, yet a coordinate rounded to a whole
    // pixel, such as 1.23456 to 1, would still fail.
    EXPECT_NEAR(contents.Pieces[0].Points[k].x(), expected.x(), 1e-4) << k;
    EXPECT_NEAR(contents.Pieces[0].Points[k].y(), expected.y(), 1e-4) << k;
  }

  TBitmap exact(20, 20), rounded(20, 20);
  draw(exact.Canvas());
  TCanvas& canvas = rounded.Canvas();
  canvas.Pen.Color = ColourOfPixel(Red);
  canvas.MoveTo(1, 2);
  canvas.LineTo(8, 3);
  canvas.LineTo(11, 15);
  canvas.LineTo(3, 17);
  EXPECT_EQ(exact.Image(), rounded.Image());
}

// Printing draws the curve with a wide pen; its one-pixel pieces must not
// vanish.
TEST(Canvas, OnePixelLinePieceDrawsItsStartWithAnyPenWidth) {
  // Each target is a direct or diagonal neighbour of (5, 5). As a line leaves out its end, the
  // start is the one pixel left to draw.
  const struct Case {
    double width;
    int toX, toY;
  } cases[] = {{1, 6, 5}, {2, 6, 5}, {3, 6, 5}, {2, 5, 6}, {2, 4, 4}, {2, 6, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " to (" << c.toX << ", " << c.toY << ")");
    TBitmap bitmap(12, 12);
    TCanvas& canvas = bitmap.Canvas();
    canvas.Pen = {ColourOfPixel(Green), c.width, TPenMode::Copy};
    canvas.MoveTo(5, 5);
    canvas.LineTo(c.toX, c.toY);
    EXPECT_EQ(bitmap.Pixel(5, 5), Green);
    EXPECT_EQ(canvas.PenPos().x, c.toX);
    EXPECT_EQ(canvas.PenPos().y, c.toY);
  }
}

TEST(Canvas, XorPenDrawnTwiceRestoresThePicture) {
  TBitmap bitmap(10, 10);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = ColourOfPixel(0x336699);
  canvas.FillRect({0, 0, 10, 10});
  canvas.Pen = {ColourOfPixel(0xFFFFFF), 1, TPenMode::Xor};
  canvas.MoveTo(0, 4);
  canvas.LineTo(9, 4);
  EXPECT_EQ(bitmap.Pixel(3, 4), 0x336699u ^ 0xFFFFFFu);
  // LineTo moved the pen to (9, 4), so it must go back for the second line to cover the same
  // pixels; 0x336699 turns to 0xCC9966 and back again.
  canvas.MoveTo(0, 4);
  canvas.LineTo(9, 4);
  EXPECT_EQ(bitmap.Pixel(3, 4), 0x336699u);
}

TEST(Canvas, EllipseFillsItsInsideAndDrawAndStretchCopyBitmaps) {
  TBitmap bitmap(40, 40);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Brush.Color = ColourOfPixel(Red);
  canvas.Pen.Color = ColourOfPixel(Red);
  canvas.Ellipse(10, 10, 30, 30);
  EXPECT_EQ(bitmap.Pixel(20, 20), Red);
  // The ellipse is a circle of radius 10 around (20, 20); (11, 11) is about 12.7 away, inside the
  // bounding box but outside the circle.
  EXPECT_EQ(bitmap.Pixel(11, 11), Black);

  TBitmap source(2, 2);
  source.Canvas().Brush.Color = ColourOfPixel(Blue);
  source.Canvas().FillRect({0, 0, 2, 2});
  canvas.Draw(0, 0, source);
  EXPECT_EQ(bitmap.Pixel(1, 1), Blue);
  EXPECT_EQ(bitmap.Pixel(2, 2), Black);
  canvas.StretchDraw({30, 30, 40, 40}, source);
  EXPECT_EQ(bitmap.Pixel(30, 30), Blue);
  EXPECT_EQ(bitmap.Pixel(39, 39), Blue);
}

// Text needs the application's fonts.
class CanvasText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QGuiApplication keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "canvas_test";
    static char* argv[] = {name, nullptr};
    // A process can have only one application object, so one that already exists is used and App
    // then stays null.
    if (!QGuiApplication::instance()) App = new QGuiApplication(argc, argv);
  }
  static inline QGuiApplication* App = nullptr;
};

TEST_F(CanvasText, TextOutWritesWithItsWidthOnTheBrush) {
  TBitmap bitmap(200, 40);
  TCanvas& canvas = bitmap.Canvas();
  canvas.Font = {"DejaVu Sans", -16, true, false, ColourOfPixel(0xFFFFFF)};
  const int shortWidth = canvas.TextWidth("Orb");
  const int longWidth = canvas.TextWidth("Orbicut Orbicut");
  EXPECT_GT(shortWidth, 10);
  EXPECT_GT(longWidth, 3 * shortWidth);

  canvas.Brush.Color = ColourOfPixel(Blue);
  canvas.TextOut(5, 5, "Orb");
  int white = 0, blue = 0;
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 200; ++x) {
      const TPixelWord p = bitmap.Pixel(x, y);
      // Only pure white counts as text; smoothed edge pixels mix white with the brush and fall in
      // neither count.
      if (p == 0xFFFFFF) {
        ++white;
        EXPECT_GE(x, 5);
        EXPECT_LT(x, 5 + shortWidth + 1);
      }
      blue += p == Blue;
    }
  }
  EXPECT_GT(white, 10);
  EXPECT_GT(blue, 10);
  // The brush fills behind the text only, so five pixels past its measured width the bitmap is
  // still black.
  EXPECT_EQ(bitmap.Pixel(5 + shortWidth + 5, 10), Black);
}

TEST_F(CanvasText, CanvasPrintsToAPrinter) {
  QTemporaryDir dir;
  const QString file = dir.filePath("page.pdf");
  {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    TCanvas canvas(&printer);
    canvas.Pen.Width = 5;
    canvas.MoveTo(100, 100);
    canvas.LineTo(1000, 1000);
    canvas.TextOut(100, 1200, "Orbicut");
    EXPECT_GT(canvas.TextWidth("Orbicut"), 0);
    canvas.Release();
  }
  // Opened after the block above, once the canvas and the printer are destroyed and the PDF is
  // written out.
  QFile pdf(file);
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
  EXPECT_GT(pdf.size(), 500);
}

}  // namespace
