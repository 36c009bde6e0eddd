// The export's vector pictures: the curve view as SVG and PDF, drawn by the
// code that draws it on the screen, and the surface picture as a PDF page,
// each held against the PNG image of the same view.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <set>

#include "FBasicSurfForm.h"
#include "SurfaceFile.h"
#include "SvgPieces.h"
#include "ViewExport.h"
#include "PixelCount.h"

namespace {

// A flat square cut by a sphere of radius 0.5 about (0.2, -0.1, 0): a circle.
const QStringList PlaneTexts = {"u", "v", "0", "-1", "1", "-1", "1", "30", "-3", "1", "3", "-5", "1", "5",
                                "-3", "1", "3", "-5", "1", "5", "0.2", "-0.1", "0.5"};

constexpr QRgb White = 0xFFFFFF, CurveColour = 0xAA00FF, FrontColour = 0xFF00FF, BackColour = 0xC0C0C0;

QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first page of a PDF at one pixel a point, as poppler's renderer
// (pdftoppm) or its cairo renderer (pdftocairo, which draws an image
// without smoothing it) reads it.
QImage PdfPage(const QString& pdf, const char* renderer = "pdftoppm") {
  const QString prefix = pdf + "-" + renderer;
  QProcess::execute(renderer, {"-r", "72", "-png", "-singlefile", pdf, prefix});
  return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

QImage RenderedSvg(const QByteArray& svg, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QSvgRenderer(svg).render(&painter);
  return image;
}

using TPixelTest = std::function<bool(QRgb)>;

bool Near(const QImage& image, int x, int y, const TPixelTest& test) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (image.valid(x + dx, y + dy) && test(image.pixel(x + dx, y + dy) & 0xFFFFFF)) return true;
  return false;
}

// How many pixels of from that pass isInk have no pixel within one pixel in
// to that passes isNear.
int UnmatchedPixels(const QImage& from, const TPixelTest& isInk, const QImage& to, const TPixelTest& isNear) {
  int unmatched = 0;
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x)
      if (isInk(from.pixel(x, y) & 0xFFFFFF) && !Near(to, x, y, isNear)) ++unmatched;
  return unmatched;
}

bool IsCurve(QRgb pixel) { return pixel == CurveColour || pixel == FrontColour || pixel == BackColour; }
bool IsInk(QRgb pixel) { return pixel != White; }

class VectorExport : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    const QString file = Dir.filePath("plane.oRb");
    WriteWholeFile(file, JoinLines(QStringList{SurfaceSignature, "0", "23"} + PlaneTexts));
    Form.OpenSurfaceFile(file);
    ASSERT_TRUE(Form.Cut.SurfaceReady);
    ASSERT_GT(Form.Cut.NodeCount(), 20);
  }
  QString OutPath(const char* name) const { return Dir.filePath(QString("out/") + name); }
  void Export() {
    ASSERT_TRUE(QDir(Dir.path()).mkpath("out"));
    WriteViewExport(Form, Dir.filePath("out"));
  }

  // The pieces the view draws on the parameter plane: runs of segments
  // whose both ends fall inside the view, as the view's rule says, with u
  // to the right and v upwards.
  int PlanePieces() const {
    int pieces = 0;
    bool previousInside = false, drawing = false;
    std::pair<int, int> start;
    for (int i = 1; i <= Form.Cut.NodeCount(); ++i) {
      const Node3D& node = Form.Cut.Curve.Nodes[i];
      const int x = static_cast<int>(
          std::nearbyint(Form.CurveView.PlaneScale * node.UV.u + Form.CurveView.PlaneOrigin.x));
      const int y = static_cast<int>(
          std::nearbyint(Form.CurveView.PlaneOrigin.y - Form.CurveView.PlaneScale * node.UV.v));
      const bool inside = x >= 0 && x < 492 && y >= 0 && y < 492;
      const bool segment = node.Start == 0 && inside && previousInside;
      if (!segment) {
        drawing = false;
        start = {x, y};
      } else if (!drawing && std::pair{x, y} != start) {
        // A piece counts once it leaves its first pixel.
        drawing = true;
        ++pieces;
      }
      previousInside = inside;
    }
    return pieces;
  }

  QTemporaryDir Dir;
  TBasicSurfForm Form;
};

// Zoomed in, the circle leaves the view and breaks into pieces; each piece
// is one path, and the paths lie on curve.png's pixels and cover them.
TEST_F(VectorExport, CurveSvgHoldsOnePathAPieceOnThePixelsOfThePng) {
  Form.DrawOnParametersPlane1->trigger();
  struct Case {
    const char* what;
    double zoom;
    int leastPieces;
  };
  const Case cases[] = {{"whole circle", 1, 1}, {"circle cut by the view", 3, 3}};
  for (const Case& c : cases) {
    Form.CurveView.PlaneScale *= c.zoom;
    Export();
    const QImage png(OutPath("curve.png"));
    const QByteArray svg = ReadBytes(OutPath("curve.svg"));
    const TSvgContents contents = ReadSvg(svg);
    ASSERT_TRUE(contents.WellFormed) << c.what;
    EXPECT_TRUE(QSvgRenderer(svg).isValid()) << c.what;
    EXPECT_EQ(QSvgRenderer(svg).viewBox(), QRect(0, 0, 492, 492)) << c.what;

    const int pieces = PlanePieces();
    EXPECT_GE(pieces, c.leastPieces) << c.what;
    EXPECT_EQ(static_cast<int>(contents.Pieces.size()), pieces) << c.what;
    for (const TSvgPiece& piece : contents.Pieces) {
      EXPECT_EQ(piece.Stroke, QColor::fromRgb(CurveColour)) << c.what;
      for (const QPointF& p : piece.Points) {
        EXPECT_TRUE(Near(png, static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())), IsCurve))
            << c.what << " (" << p.x() << ", " << p.y() << ")";
      }
    }
    const QImage drawn = RenderedSvg(svg, png.size());
    EXPECT_EQ(UnmatchedPixels(png, IsCurve, drawn, IsInk), 0) << c.what;
  }
}

// On the sphere: the outline, and the arcs in the colours of the near and
// the far side.
TEST_F(VectorExport, CurveOnTheSphereKeepsItsOutlineAndItsTwoSides) {
  Form.DrawOnSphere1->trigger();
  Export();
  const QImage png(OutPath("curve.png"));
  const TSvgContents contents = ReadSvg(ReadBytes(OutPath("curve.svg")));
  ASSERT_TRUE(contents.WellFormed);
  EXPECT_EQ(contents.Circles, 1);
  std::set<QRgb> strokes;
  for (const TSvgPiece& piece : contents.Pieces) {
    strokes.insert(piece.Stroke.rgb() & 0xFFFFFF);
    for (const QPointF& p : piece.Points)
      EXPECT_TRUE(Near(png, static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y())), IsCurve))
          << "(" << p.x() << ", " << p.y() << ")";
  }
  EXPECT_EQ(strokes, (std::set<QRgb>{FrontColour, BackColour}));
}

// Read back by poppler, each PDF shows its PNG: the curve page within one
// pixel, the surface page pixel for pixel, as it keeps the image lossless.
TEST_F(VectorExport, PdfPagesShowWhatThePngImagesShow) {
  Export();
  const QImage curvePng(OutPath("curve.png")), curvePage = PdfPage(OutPath("curve.pdf"));
  ASSERT_EQ(curvePage.size(), QSize(492, 492));
  EXPECT_EQ(UnmatchedPixels(curvePng, IsCurve, curvePage, IsInk), 0);
  EXPECT_EQ(UnmatchedPixels(curvePage, IsInk, curvePng, IsCurve), 0);

  const QImage surfacePng = QImage(OutPath("surface.png")).convertToFormat(QImage::Format_RGB32);
  const QImage surfacePage = PdfPage(OutPath("surface.pdf"), "pdftocairo");
  ASSERT_EQ(surfacePage.size(), QSize(400, 400));
  EXPECT_EQ(DifferentPixels(surfacePage, surfacePng), 0);
}

// The files before the one that fails are complete, that one and those after
// it keep what they held.
TEST_F(VectorExport, AFailedWriteLosesNothing) {
  ASSERT_TRUE(QDir(Dir.path()).mkpath("out/curve.svg"));
  const QByteArray oldPdf("an older curve"), oldTable("an older table");
  WriteWholeFile(OutPath("curve.pdf"), oldPdf);
  WriteWholeFile(OutPath("nodes.csv"), oldTable);
  try {
    WriteViewExport(Form, Dir.filePath("out"));
    ADD_FAILURE() << "the export did not fail";
  } catch (const SurfaceFileError& error) {
    EXPECT_TRUE(QString(error.what()).contains("curve.svg")) << error.what();
  }
  EXPECT_FALSE(QImage(OutPath("surface.png")).isNull());
  const QImage surfacePage = PdfPage(OutPath("surface.pdf"), "pdftocairo");
  ASSERT_EQ(surfacePage.size(), QSize(400, 400));
  EXPECT_EQ(DifferentPixels(surfacePage, QImage(OutPath("surface.png"))), 0);
  EXPECT_FALSE(QImage(OutPath("curve.png")).isNull());
  EXPECT_TRUE(QFileInfo(OutPath("curve.svg")).isDir());
  EXPECT_EQ(ReadBytes(OutPath("curve.pdf")), oldPdf);
  EXPECT_EQ(ReadBytes(OutPath("nodes.csv")), oldTable);
}

}  // namespace
