// The export's vector pictures: the curve view as SVG and PDF, drawn by the
// code that draws it on the screen at the nodes' precision, for paper or in
// the screen's colours, and the surface as a PDF page at print resolution.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <optional>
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

bool Near(const QImage& image, int x, int y, const TPixelTest& test, int reach = 1) {
  for (int dy = -reach; dy <= reach; ++dy)
    for (int dx = -reach; dx <= reach; ++dx)
      if (image.valid(x + dx, y + dy) && test(image.pixel(x + dx, y + dy) & 0xFFFFFF)) return true;
  return false;
}

// How many pixels of from that pass isInk have no pixel within reach pixels
// in to that passes isNear.
int UnmatchedPixels(const QImage& from, const TPixelTest& isInk, const QImage& to, const TPixelTest& isNear,
                    int reach = 1) {
  int unmatched = 0;
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x)
      if (isInk(from.pixel(x, y) & 0xFFFFFF) && !Near(to, x, y, isNear, reach)) ++unmatched;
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
  void Export(std::optional<TFigureStyle> style = TFigureStyle::Screen) {
    ASSERT_TRUE(QDir(Dir.path()).mkpath("out"));
    WriteViewExport(Form.Cut, Form.CurveView, RepaintedViews(Form), Dir.filePath("out"), style);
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

// The contrast of a colour against white, as the web's accessibility
// guidelines define it: (1.05) / (L + 0.05), L the relative luminance.
double ContrastOnWhite(const QColor& colour) {
  const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const double L = 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
  return 1.05 / (L + 0.05);
}

// Distance from p to the segment a..b.
double SegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b) {
  const QPointF ab = b - a;
  const double length2 = QPointF::dotProduct(ab, ab);
  const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0) : 0.0;
  const QPointF d = p - (a + t * ab);
  return std::hypot(d.x(), d.y());
}

// The curve's nodes on the parameter plane as nodes.csv gives them, each a
// piece's point in the SVG: the exact projection, half a pixel on like the
// centre of a whole pixel.
std::vector<std::vector<QPointF>> PlaneTruth(const QByteArray& nodesCsv, const TBasicSurfForm& form) {
  std::vector<std::vector<QPointF>> branches;
  const QList<QByteArray> lines = nodesCsv.trimmed().split('\n');
  for (qsizetype k = 1; k < lines.size(); ++k) {
    const QList<QByteArray> fields = lines[k].split(',');
    const QPointF p(form.CurveView.PlaneScale * fields[0].toDouble() + form.CurveView.PlaneOrigin.x + 0.5,
                    form.CurveView.PlaneOrigin.y - form.CurveView.PlaneScale * fields[1].toDouble() + 0.5);
    if (fields[5].toInt() == 1 || branches.empty()) branches.emplace_back();
    branches.back().push_back(p);
  }
  return branches;
}

// The vector curve carries the nodes themselves, not the pixels they fall
// on: every point of every piece is the next node's exact projection.
TEST_F(VectorExport, CurveSvgCarriesTheNodesAtFullPrecision) {
  Form.DrawOnParametersPlane1->trigger();
  Export(std::nullopt);
  const TSvgContents contents = ReadSvg(ReadBytes(OutPath("curve.svg")));
  ASSERT_TRUE(contents.WellFormed);
  ASSERT_FALSE(contents.Pieces.empty());
  const auto truth = PlaneTruth(ReadBytes(OutPath("nodes.csv")), Form);
  std::vector<QPointF> nodes;
  for (const auto& branch : truth) nodes.insert(nodes.end(), branch.begin(), branch.end());

  std::size_t next = 0;
  int points = 0, halves = 0;
  for (const TSvgPiece& piece : contents.Pieces) {
    for (const QPointF& p : piece.Points) {
      ++points;
      halves += std::fmod(p.x() * 2, 1) == 0 && std::fmod(p.y() * 2, 1) == 0;
      while (next < nodes.size() && std::hypot(nodes[next].x() - p.x(), nodes[next].y() - p.y()) > 1e-3) ++next;
      ASSERT_LT(next, nodes.size()) << "no node left at (" << p.x() << ", " << p.y() << ")";
    }
  }
  EXPECT_GT(points, 20);
  EXPECT_LT(halves, points / 10) << "points on the half-pixel grid";
}

// Ten times enlarged, the drawn curve follows the polygon of its nodes: no
// ink farther from it than half the pen and a tenth of a pixel, and ink
// under every point of it. Pixel centres as nodes would stray up to 0.7
// pixel.
TEST_F(VectorExport, CurveSvgEnlargedFollowsTheNodesWithoutSteps) {
  Form.DrawOnParametersPlane1->trigger();
  Export(std::nullopt);
  const QByteArray svg = ReadBytes(OutPath("curve.svg"));
  const TSvgContents contents = ReadSvg(svg);
  ASSERT_FALSE(contents.Pieces.empty());
  const double halfPen = contents.Pieces[0].Width / 2;
  const auto truth = PlaneTruth(ReadBytes(OutPath("nodes.csv")), Form);

  QRectF box;
  for (const auto& branch : truth)
    for (const QPointF& p : branch) box |= QRectF(p, QSizeF(0, 0));
  box.adjust(-3, -3, 3, 3);
  constexpr int Enlargement = 10;
  QImage image((box.size() * Enlargement).toSize(), QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    painter.scale(Enlargement, Enlargement);
    painter.translate(-box.topLeft());
    QSvgRenderer(svg).render(&painter, QRectF(0, 0, 492, 492));
  }
  const auto distance = [&truth](const QPointF& p) {
    double least = 1e9;
    for (const auto& branch : truth)
      for (std::size_t k = 1; k < branch.size(); ++k) least = std::min(least, SegmentDistance(p, branch[k - 1], branch[k]));
    return least;
  };
  const double pixel = 1.0 / Enlargement;
  double farthest = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128)
        farthest = std::max(farthest, distance(box.topLeft() + QPointF(x + 0.5, y + 0.5) * pixel));
  EXPECT_LE(farthest, halfPen + pixel);

  int bare = 0;
  for (const auto& branch : truth)
    for (std::size_t k = 1; k < branch.size(); ++k)
      for (double t = 0; t < 1; t += 0.05) {
        const QPointF p = (branch[k - 1] + t * (branch[k] - branch[k - 1]) - box.topLeft()) * Enlargement;
        bare += qGray(image.pixel(static_cast<int>(p.x()), static_cast<int>(p.y()))) >= 128;
      }
  EXPECT_EQ(bare, 0);
}

// Paper: on white, every line stands out at 3 : 1 or more, the curve is at
// least a point wide, and the sphere's far side is dashed.
TEST_F(VectorExport, PaperLinesStandOutOnWhite) {
  const struct Case {
    const char* view;
    QAction* item;
  } cases[] = {{"sphere", Form.DrawOnSphere1}, {"stereo", Form.DrawStereographic1}, {"plane", Form.DrawOnParametersPlane1}};
  for (const Case& c : cases) {
    c.item->trigger();
    Export(std::nullopt);
    const TSvgContents contents = ReadSvg(ReadBytes(OutPath("curve.svg")));
    ASSERT_TRUE(contents.WellFormed) << c.view;
    ASSERT_FALSE(contents.Pieces.empty()) << c.view;
    for (const TSvgStroke& outline : contents.CircleStrokes)
      EXPECT_GE(ContrastOnWhite(outline.Colour), 3) << c.view << " outline " << outline.Colour.name().toStdString();
    int solid = 0, dashed = 0;
    for (const TSvgPiece& piece : contents.Pieces) {
      EXPECT_GE(ContrastOnWhite(piece.Stroke), 3) << c.view << " " << piece.Stroke.name().toStdString();
      EXPECT_GE(piece.Width, 1) << c.view;
      (piece.Dashed ? dashed : solid) += 1;
    }
    EXPECT_GT(solid, 0) << c.view;
    EXPECT_EQ(dashed > 0, c.item == Form.DrawOnSphere1) << c.view;
    const QImage png(OutPath("curve.png"));
    int screenCurve = 0;
    for (int y = 0; y < png.height(); ++y)
      for (int x = 0; x < png.width(); ++x) screenCurve += IsCurve(png.pixel(x, y) & 0xFFFFFF);
    EXPECT_GT(screenCurve, 0) << c.view << ": the PNG keeps the screen's colours";
  }
}

// Read back by poppler, the curve's PDF shows its PNG within two pixels, as
// the page draws the exact curve and the image its pixels.
TEST_F(VectorExport, CurvePdfShowsWhatThePngShows) {
  Export();
  const QImage curvePng(OutPath("curve.png")), curvePage = PdfPage(OutPath("curve.pdf"));
  ASSERT_EQ(curvePage.size(), QSize(492, 492));
  EXPECT_EQ(UnmatchedPixels(curvePng, IsCurve, curvePage, IsInk), 0);
  EXPECT_EQ(UnmatchedPixels(curvePage, IsInk, curvePng, IsCurve, 2), 0);
}

// The output of a poppler tool.
QString ToolOutput(const QString& tool, const QStringList& arguments) {
  QProcess process;
  process.start(tool, arguments);
  process.waitForFinished(60000);
  return QString::fromLocal8Bit(process.readAllStandardOutput());
}

// surface.pdf: a page 10 cm square whose one picture has 300 pixels an inch
// or more (pdfimages -list), with the sphere's outline and the curve over it
// as stroked paths in their colours (the page turned into SVG by
// pdftocairo).
TEST_F(VectorExport, SurfacePdfIsRenderedAtPrintResolutionWithVectorOverlays) {
  Export();
  const QString pdf = OutPath("surface.pdf");
  const QStringList images = ToolOutput("pdfimages", {"-list", pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
  ASSERT_EQ(images.size(), 1) << images.join('\n').toStdString();
  const QStringList columns = images[0].split(' ', Qt::SkipEmptyParts);
  ASSERT_GE(columns.size(), 14);
  EXPECT_GE(columns[12].toInt(), 300) << images[0].toStdString();
  EXPECT_GE(columns[13].toInt(), 300) << images[0].toStdString();

  // A PDF page is a whole number of points: 10 cm to the nearest.
  const QString pageSize = ToolOutput("pdfinfo", {pdf}).split('\n').filter("Page size").value(0);
  const QStringList sides = pageSize.split(' ', Qt::SkipEmptyParts);
  ASSERT_GE(sides.size(), 5) << pageSize.toStdString();
  EXPECT_NEAR(sides[2].toDouble(), 100 / 25.4 * 72, 1) << pageSize.toStdString();
  EXPECT_NEAR(sides[4].toDouble(), 100 / 25.4 * 72, 1) << pageSize.toStdString();

  QProcess::execute("pdftocairo", {"-svg", pdf, pdf + ".svg"});
  const QString svg = ReadBytes(pdf + ".svg");
  EXPECT_TRUE(svg.contains("stroke:rgb(100%,66.665649%,13.33313%)")) << "no outline path";
  EXPECT_TRUE(svg.contains("stroke:rgb(100%,100%,100%)")) << "no curve path";
}

// The files before the one that fails are complete, that one and those after
// it keep what they held.
TEST_F(VectorExport, AFailedWriteLosesNothing) {
  ASSERT_TRUE(QDir(Dir.path()).mkpath("out/curve.svg"));
  const QByteArray oldPdf("an older curve"), oldTable("an older table");
  WriteWholeFile(OutPath("curve.pdf"), oldPdf);
  WriteWholeFile(OutPath("nodes.csv"), oldTable);
  try {
    WriteViewExport(Form.Cut, Form.CurveView, RepaintedViews(Form), Dir.filePath("out"));
    ADD_FAILURE() << "the export did not fail";
  } catch (const SurfaceFileError& error) {
    EXPECT_TRUE(QString(error.what()).contains("curve.svg")) << error.what();
  }
  EXPECT_FALSE(QImage(OutPath("surface.png")).isNull());
  EXPECT_TRUE(ReadBytes(OutPath("surface.pdf")).startsWith("%PDF"));
  EXPECT_FALSE(QImage(OutPath("curve.png")).isNull());
  EXPECT_TRUE(QFileInfo(OutPath("curve.svg")).isDir());
  EXPECT_EQ(ReadBytes(OutPath("curve.pdf")), oldPdf);
  EXPECT_EQ(ReadBytes(OutPath("nodes.csv")), oldTable);
}

}  // namespace
