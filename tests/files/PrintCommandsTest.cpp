// "Print Curve..." and "Print Surface..." through the print dialog's seam to
// PDF files, read back with poppler's pdftotext, pdftoppm, pdfimages and
// pdfinfo.
#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

#include "Beep.h"
#include "CriticalRadii.h"
#include "DialogSeams.h"
#include "FBasicSurfForm.h"
#include "FYesNotCancel.h"
#include "FRenderSurface.h"
#include "PaintBox.h"
#include "PixelCount.h"
#include "PrintLayout.h"
#include "Printer.h"

namespace {

// A flat square cut by a sphere about its middle: the curve is a circle. The
// sphere's critical radii are 0 at the centre, 1 at the feet on the edges
// and the square root of 2 at the corners.
const QStringList PlaneTexts = {"u", "v", "0", "-1", "1", "-1", "1", "30", "-3", "1", "3", "-5", "1", "5",
                                "-3", "1", "3", "-5", "1", "5", "0", "0", "0.5"};
const QString PlaneCriticalRadii = "Critical radii = (0), (1), (1.4142)";

constexpr double PointsPerInch = 72;

// Runs one of poppler's tools; a missing tool fails the test.
QByteArray RunPoppler(const QString& tool, const QStringList& arguments) {
  const QString program = QStandardPaths::findExecutable(tool);
  if (program.isEmpty()) {
    ADD_FAILURE() << tool.toStdString() << " is missing: install poppler-utils";
    return {};
  }
  QProcess process;
  process.start(program, arguments);
  const bool finished = process.waitForFinished(60000);
  EXPECT_TRUE(finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
      << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput();
}

// One line of text on a page, its words joined by one blank; places in
// points from the page's top-left corner.
struct TPdfLine {
  double Left = 0, Top = 0, Right = 0, Bottom = 0;
  QString Text;
  std::vector<double> WordLefts;
};
using TPdfPage = std::vector<TPdfLine>;

QString Unescaped(QString text) {
  return text.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
}

std::vector<TPdfPage> PdfLines(const QString& pdf) {
  static const QRegularExpression item(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  const QString html = QString::fromUtf8(RunPoppler("pdftotext", {"-bbox", pdf, "-"}));
  std::vector<TPdfPage> pages;
  for (auto matches = item.globalMatch(html); matches.hasNext();) {
    const QRegularExpressionMatch match = matches.next();
    if (match.captured(0) == "<page ") {
      pages.emplace_back();
      continue;
    }
    const double left = match.captured(1).toDouble(), top = match.captured(2).toDouble();
    const double right = match.captured(3).toDouble(), bottom = match.captured(4).toDouble();
    const QString word = Unescaped(match.captured(5));
    if (pages.empty()) continue;
    TPdfPage& page = pages.back();
    if (!page.empty() && std::abs(page.back().Top - top) < 0.5) {
      page.back().Text += " " + word;
      page.back().Right = right;
      page.back().Bottom = std::max(page.back().Bottom, bottom);
      page.back().WordLefts.push_back(left);
    } else {
      page.push_back({left, top, right, bottom, word, {left}});
    }
  }
  return pages;
}

QStringList Texts(const TPdfPage& page) {
  QStringList texts;
  for (const TPdfLine& line : page) texts << line.Text;
  return texts;
}

const TPdfLine* LineStartingWith(const TPdfPage& page, const QString& start) {
  for (const TPdfLine& line : page)
    if (line.Text.startsWith(start)) return &line;
  return nullptr;
}

// The page drawn without smoothing, so that colours stay exact.
QImage RenderPage(const QString& pdf, int dpi, const QString& folder) {
  const QString prefix = folder + "/page";
  RunPoppler("pdftoppm", {"-png", "-r", QString::number(dpi), "-aa", "no", "-aaVector", "no", "-f", "1", "-l",
                          "1", "-singlefile", pdf, prefix});
  return QImage(prefix + ".png").convertToFormat(QImage::Format_RGB32);
}

// "u + u*sin(1*v) + u*sin(2*v) + ...", as many sines as asked, to fill lines.
QString SineSum(int terms) {
  QString formula = "u";
  for (int k = 1; k <= terms; ++k) formula += QString(" + u*sin(%1*v)").arg(k);
  return formula;
}

int PageCount(const QString& pdf) {
  static const QRegularExpression pages(R"(Pages:\s+(\d+))");
  return pages.match(QString::fromUtf8(RunPoppler("pdfinfo", {pdf}))).captured(1).toInt();
}

// "WIDTHxHEIGHT" of every image the document holds.
QStringList ImageSizes(const QString& pdf) {
  QStringList sizes;
  const QStringList rows = QString::fromUtf8(RunPoppler("pdfimages", {"-list", pdf})).split('\n');
  for (const QString& row : rows.mid(2)) {
    const QStringList fields = row.simplified().split(' ');
    if (fields.size() > 4) sizes << fields[3] + "x" + fields[4];
  }
  return sizes;
}

class PrintCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Dir.isValid());
    SavedDialog = RunPrintDialog;
    SavedTransfer = TransferDeviceIndependentBitmap;
    SavedErrorShower = ShowErrorMessage;
    RunPrintDialog = [this](QWidget*, QPrinter& printer) {
      ++DialogRuns;
      PrintingDuringDialog = Form.Document.File.PrintingNow;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(Pdf);
      CopiesOffered = printer.copyCount();
      if (Copies) printer.setCopyCount(*Copies);
      if (SetUpPrinter) SetUpPrinter(printer);
      PageOrigin = printer.pageLayout().paintRect(QPageLayout::Point).topLeft();
      PrinterPixelsPerInch = printer.resolution();
      Picture = PrintRect(printer.width(), printer.height());
      PrintableBottom = PagePoint(0, printer.height()).y();
      if (DuringDialog) DuringDialog();
      return AcceptDialog;
    };
    SavedModal = RunModalDialog;
    // Quitting over the drawn definition asks; the tests let it go.
    RunModalDialog = [this](QDialog&) {
      ++Questions;
      return int(TYesNotCancel::No);
    };
    Form.show();
  }

  void TearDown() override {
    RunPrintDialog = SavedDialog;
    TransferDeviceIndependentBitmap = SavedTransfer;
    ShowErrorMessage = SavedErrorShower;
    RunModalDialog = SavedModal;
  }

  void Draw(const QStringList& texts) {
    for (int tag = 1; tag <= TBasicSurfForm::FieldCount; ++tag) Form.EditWithTag(tag)->setText(texts[tag - 1]);
    Form.OnDrawIt();
    ASSERT_TRUE(Form.Cut.SurfaceReady) << Status().toStdString();
  }

  QString Status() const { return Form.InfoBar->currentMessage(); }

  // Printer pixels as points on the page, and as pixels of a page picture.
  double Points(int printerPixels) const { return printerPixels * PointsPerInch / PrinterPixelsPerInch; }
  QPointF PagePoint(int x, int y) const { return PageOrigin + QPointF(Points(x), Points(y)); }
  QRect PageRect(const TRectangle& r, int dpi) const {
    const double scale = dpi / PointsPerInch;
    const QPointF a = PagePoint(r.Left, r.Top) * scale, b = PagePoint(r.Right, r.Bottom) * scale;
    return QRect(QPoint(std::lround(a.x()), std::lround(a.y())), QPoint(std::lround(b.x()), std::lround(b.y())));
  }
  double LineUnit() const { return Points((Picture.Top * 3) / 13); }

  QTemporaryDir Dir;
  const QString Pdf = Dir.filePath("page.pdf");
  TBasicSurfForm Form;
  bool AcceptDialog = true;
  // The copies the user asks for in the dialog; none: the dialog's offer.
  std::optional<int> Copies = 1;
  int CopiesOffered = 0;
  int Questions = 0;
  std::function<void(QPrinter&)> SetUpPrinter;
  std::function<void()> DuringDialog;

  int DialogRuns = 0;
  bool PrintingDuringDialog = false;
  QPointF PageOrigin;
  int PrinterPixelsPerInch = 0;
  TRectangle Picture;
  // The bottom of the page's printable area, in points.
  double PrintableBottom = 0;

  TPrintDialogRunner SavedDialog;
  TBitmapTransfer SavedTransfer;
  TErrorMessageShower SavedErrorShower;
  TModalDialogRunner SavedModal;
};

TEST_F(PrintCommands, CurvePageCarriesTheTitleFileNameAndDefinition) {
  Draw(PlaneTexts);
  Form.OnPrint2D();
  EXPECT_EQ(DialogRuns, 1);
  EXPECT_TRUE(PrintingDuringDialog);
  EXPECT_FALSE(Form.Document.File.PrintingNow);

  const std::vector<TPdfPage> pages = PdfLines(Pdf);
  ASSERT_EQ(pages.size(), 1u);
  const TPdfPage& page = pages[0];
  // No parameter is used, so there is no parameter line.
  EXPECT_EQ(Texts(page), QStringList({"Orbicut", "Untitled", "x(u,v) = u", "y(u,v) = v", "z(u,v) = 0",
                                      "-1 < u < 1 , -1 < v < 1", "Sphere center = (0, 0), Radius = 0.5",
                                      PlaneCriticalRadii}));
  ASSERT_EQ(page.size(), 8u);
  const double left = PagePoint(Picture.Left, 0).x();
  for (const TPdfLine& line : page) EXPECT_NEAR(line.Left, left, 0.1) << line.Text.toStdString();
  // The block below the picture: lines u apart, the first u below it.
  for (std::size_t i = 3; i < page.size(); ++i) EXPECT_NEAR(page[i].Top - page[i - 1].Top, LineUnit(), 0.1) << i;
  EXPECT_GT(page[2].Top, PagePoint(0, Picture.Bottom).y());

  // The curve in its paper colour, clipped to the picture, inside a black
  // outline.
  constexpr int dpi = 100;
  const QImage image = RenderPage(Pdf, dpi, Dir.path());
  const QRect picture = PageRect(Picture, dpi);
  const QRgb curveColour = qRgb(0x1B, 0x2A, 0x6B);
  EXPECT_GT(CountColour(image, picture.adjusted(2, 2, -2, -2), curveColour), 100);
  EXPECT_EQ(CountColour(image, image.rect(), curveColour), CountColour(image, picture.adjusted(-1, -1, 1, 1), curveColour))
      << "the curve stays inside the picture";
  const QRect topEdge(picture.left(), picture.top() - 1, picture.width(), 3);
  const QRect leftEdge(picture.left() - 1, picture.top(), 3, picture.height());
  EXPECT_GT(CountColour(image, topEdge, qRgb(0, 0, 0)), picture.width() * 9 / 10);
  EXPECT_GT(CountColour(image, leftEdge, qRgb(0, 0, 0)), picture.height() * 9 / 10);
}

TEST_F(PrintCommands, ParameterLineNamesOnlyTheParametersInUse) {
  QStringList texts = PlaneTexts;
  texts[2] = "q*u*u + s*v*v";  // z uses q and s
  texts[12] = "0.5";           // q's value field
  Draw(texts);
  Form.Document.File.CurrentFileName = Dir.filePath("saddle.ORB");
  Form.OnPrint2D();

  const std::vector<TPdfPage> pages = PdfLines(Pdf);
  ASSERT_EQ(pages.size(), 1u);
  // The paraboloid seen from its vertex: the feet on the edges u = 1 and u = -1
  // at the square root of 5/4, on v = 1 and v = -1 at that of 2, the corners
  // at that of 17/4.
  EXPECT_EQ(Texts(pages[0]), QStringList({"Orbicut", "saddle", "x(u,v) = u", "y(u,v) = v", "z(u,v) = q*u*u + s*v*v",
                                          "-1 < u < 1 , -1 < v < 1", "q = 0.5, s = 1",
                                          "Sphere center = (0, 0), Radius = 0.5",
                                          "Critical radii = (0), (1.118), (1.4142), (2.0616)"}));
  ASSERT_EQ(pages[0].size(), 9u);
  for (std::size_t i = 6; i < 9; ++i) EXPECT_NEAR(pages[0][i].Top - pages[0][i - 1].Top, LineUnit(), 0.1) << i;
}

TEST_F(PrintCommands, LongFormulaContinuesUnderItsBodyBrokenBeforePlusSigns) {
  const QString formula = SineSum(12);
  QStringList texts = PlaneTexts;
  texts[0] = formula;
  Draw(texts);
  Form.OnPrint2D();

  // The formula is on the first page; the critical radii may go on on the next.
  const std::vector<TPdfPage> pages = PdfLines(Pdf);
  ASSERT_FALSE(pages.empty());
  const TPdfPage& page = pages[0];
  const TPdfLine* first = LineStartingWith(page, "x(u,v) = u +");
  const TPdfLine* next = LineStartingWith(page, "y(u,v) = ");
  ASSERT_TRUE(first && next);
  const std::vector<TPdfLine> lines(first, next);
  ASSERT_GE(lines.size(), 3u) << "the formula takes several lines";

  QStringList words;
  for (const TPdfLine& line : lines) words << line.Text;
  EXPECT_EQ(words.join(' '), "x(u,v) = " + formula) << "nothing lost or repeated";

  // Continued lines start under the body's first word "u", after the head
  // "x(u,v) = "; no line reaches past the picture's width from the page's
  // printable edge.
  ASSERT_GE(lines[0].WordLefts.size(), 3u);
  const double bodyLeft = lines[0].WordLefts[2];
  const double limit = PagePoint(Picture.Right - Picture.Left, 0).x();
  for (std::size_t i = 1; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].Text.startsWith("+ u*sin(")) << lines[i].Text.toStdString();
    EXPECT_NEAR(lines[i].Left, bodyLeft, 0.2) << lines[i].Text.toStdString();
  }
  for (const TPdfLine& line : lines) EXPECT_LE(line.Right, limit + 0.2) << line.Text.toStdString();
  EXPECT_NEAR(lines[1].Top - lines[0].Top, LineUnit(), 0.1);
  EXPECT_NEAR(next->Top - lines.back().Top, LineUnit(), 0.1);
}

TEST_F(PrintCommands, SurfacePageShowsThePictureRenderedAtPrinterSize) {
  Draw(PlaneTexts);
  const QImage screenBefore = Form.Drawing3D->Surface().copy();
  TParameterPair pickedBefore, pickedAfter;
  TVector point;
  ASSERT_TRUE(Form.Cut.Renderer->PickPoint({200, 200}, pickedBefore, point));

  QImage sent;
  TransferDeviceIndependentBitmap = [&](QPainter& painter, const QRect& target, const QImage& image) {
    sent = image.copy();
    SavedTransfer(painter, target, image);
  };
  Form.OnPrint3D();
  EXPECT_EQ(DialogRuns, 1);
  EXPECT_TRUE(PrintingDuringDialog);
  EXPECT_FALSE(Form.Document.File.PrintingNow);
  EXPECT_EQ(Status(), "");

  // The picture sent is the 1026 x 1026 rendering on paper's white ground
  // (not the screen's pale cyan) with the sphere's circle and the curve drawn
  // on it for paper, mid grey and dark blue, and nothing of the renderer's
  // bitmap beyond it: its right column and bottom row are the ground's.
  EXPECT_EQ(sent.size(), QSize(1026, 1026));
  EXPECT_GT(CountColour(sent, sent.rect(), qRgb(0x80, 0x80, 0x80)), 500);
  EXPECT_GT(CountColour(sent, sent.rect(), qRgb(0x1B, 0x2A, 0x6B)), 500);
  EXPECT_EQ(CountColour(sent, sent.rect(), qRgb(0xDD, 0xFF, 0xFF)), 0) << "the screen's ground";
  const QRgb background = qRgb(0xFF, 0xFF, 0xFF);
  const int edge = sent.width() - 1;
  EXPECT_EQ(CountColour(sent, QRect(edge, 0, 1, sent.height()), background), sent.height()) << "right column";
  EXPECT_EQ(CountColour(sent, QRect(0, edge, sent.width(), 1), background), sent.width()) << "bottom row";
  EXPECT_EQ(ImageSizes(Pdf), QStringList{"1026x1026"});

  constexpr int dpi = 100;
  const QImage page = RenderPage(Pdf, dpi, Dir.path());
  const QRect picture = PageRect(Picture, dpi);
  // The picture fills its square: the page shows as much white ground in it
  // as the picture sent has.
  const auto whitePercent = [](const QImage& image, const QRect& rect) {
    return CountColour(image, rect, qRgb(0xFF, 0xFF, 0xFF)) * 100 / (rect.width() * rect.height());
  };
  EXPECT_NEAR(whitePercent(page, picture.adjusted(2, 2, -2, -2)), whitePercent(sent, sent.rect()), 3)
      << "the picture fills its square";
  // The grey frame: pen width w = picture width / 400 + 1, drawn 5 w outside.
  const int w = (Picture.Right - Picture.Left) / 400 + 1;
  const QRect frame = PageRect({Picture.Left - 5 * w, Picture.Top - 5 * w, Picture.Right + 5 * w, Picture.Bottom + 5 * w}, dpi);
  const QRect topEdge(frame.left(), frame.top() - 1, frame.width(), 3);
  const QRect rightEdge(frame.right() - 1, frame.top(), 3, frame.height());
  EXPECT_GT(CountColour(page, topEdge, qRgb(0x80, 0x80, 0x80)), frame.width() * 9 / 10);
  EXPECT_GT(CountColour(page, rightEdge, qRgb(0x80, 0x80, 0x80)), frame.height() * 9 / 10);
  const std::vector<TPdfPage> lines = PdfLines(Pdf);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(Texts(lines[0]).mid(0, 3), QStringList({"Orbicut", "Untitled", "x(u,v) = u"}));

  // The screen is back at 400 x 400 with the same picture, and picking works
  // on it as before.
  EXPECT_EQ(Form.Cut.Renderer->Bitmap.Width(), 402);
  EXPECT_EQ(Form.Cut.Renderer->ViewRect.Right, 400);
  EXPECT_TRUE(Form.Drawing3D->Surface() == screenBefore);
  ASSERT_TRUE(Form.Cut.Renderer->PickPoint({200, 200}, pickedAfter, point));
  EXPECT_DOUBLE_EQ(pickedAfter.u, pickedBefore.u);
  EXPECT_DOUBLE_EQ(pickedAfter.v, pickedBefore.v);
}

// The sphere and the curve go on the page's copy of the printer-sized
// picture; the renderer's own picture stays the surface alone.
TEST_F(PrintCommands, SurfacePageOverlaysLeaveTheRenderersPictureAlone) {
  Draw(PlaneTexts);
  const QRgb sphere = qRgb(0x80, 0x80, 0x80), curve = qRgb(0x1B, 0x2A, 0x6B);
  QImage sent, held;
  TransferDeviceIndependentBitmap = [&](QPainter& painter, const QRect& target, const QImage& image) {
    sent = image.copy();
    held = Form.Cut.Renderer->Bitmap.Image().copy();
    SavedTransfer(painter, target, image);
  };
  Form.OnPrint3D();
  ASSERT_EQ(held.size(), QSize(1028, 1028));
  EXPECT_GT(CountColour(sent, sphere), 500);
  EXPECT_GT(CountColour(sent, curve), 500);
  EXPECT_EQ(CountColour(held, sphere), 0);
  EXPECT_EQ(CountColour(held, curve), 0);
}

TEST_F(PrintCommands, FailedBitmapTransferIsReportedAndThePictureDrawnThroughTheCanvas) {
  Draw(PlaneTexts);
  const int beeps = BeepCount();
  TransferDeviceIndependentBitmap = [](QPainter&, const QRect&, const QImage&) {
    throw std::runtime_error("The printer refused the picture");
  };
  Form.OnPrint3D();
  EXPECT_EQ(Status(), "The printer refused the picture");
  EXPECT_EQ(BeepCount(), beeps + 1);
  EXPECT_FALSE(Form.Document.File.PrintingNow);
  EXPECT_EQ(ImageSizes(Pdf), QStringList{"1026x1026"});
  constexpr int dpi = 50;
  const QImage page = RenderPage(Pdf, dpi, Dir.path());
  const QRect picture = PageRect(Picture, dpi);
  // The plane covers about a quarter of its white square.
  const QRect inside = picture.adjusted(2, 2, -2, -2);
  EXPECT_LT(CountColour(page, inside, qRgb(0xFF, 0xFF, 0xFF)), inside.width() * inside.height() * 85 / 100)
      << "the picture is there";
}

TEST_F(PrintCommands, CancelledDialogPrintsNothing) {
  Draw(PlaneTexts);
  AcceptDialog = false;
  const struct Case {
    const char* command;
    void (TBasicSurfForm::*handler)();
  } cases[] = {{"Print Curve", &TBasicSurfForm::OnPrint2D}, {"Print Surface", &TBasicSurfForm::OnPrint3D}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    Form.Inform("");
    const int beeps = BeepCount(), runs = DialogRuns;
    (Form.*c.handler)();
    EXPECT_EQ(DialogRuns, runs + 1);
    EXPECT_TRUE(PrintingDuringDialog);
    EXPECT_FALSE(Form.Document.File.PrintingNow);
    EXPECT_EQ(Status(), "Printing cancelled");
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_FALSE(QFile::exists(Pdf));
  }
  EXPECT_EQ(Form.Cut.Renderer->Bitmap.Width(), 402);
}

TEST_F(PrintCommands, CurvePrintsOnePageACopySurfaceOnlyOne) {
  Draw(PlaneTexts);
  const struct Case {
    const char* command;
    void (TBasicSurfForm::*handler)();
    int copies;
    int pages;  // 0: no file at all
  } cases[] = {
      {"Print Curve", &TBasicSurfForm::OnPrint2D, 3, 3},
      {"Print Curve", &TBasicSurfForm::OnPrint2D, 0, 0},
      {"Print Surface", &TBasicSurfForm::OnPrint3D, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << ", " << c.copies << " copies");
    QFile::remove(Pdf);
    Form.Inform("");
    const int beeps = BeepCount();
    Copies = c.copies;
    (Form.*c.handler)();
    EXPECT_FALSE(Form.Document.File.PrintingNow);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(BeepCount(), beeps);
    if (c.pages == 0) {
      EXPECT_FALSE(QFile::exists(Pdf));
      continue;
    }
    EXPECT_EQ(PageCount(Pdf), c.pages);
    const std::vector<TPdfPage> pages = PdfLines(Pdf);
    ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
    for (const TPdfPage& page : pages) EXPECT_EQ(Texts(page), Texts(pages[0]));
  }
}

// The copies asked for in one command are not offered again by the next:
// Print Surface's three copies (it prints one page) do not make the next
// Print Curve, accepted as offered, print three pages.
TEST_F(PrintCommands, EachCommandStartsFromOneCopy) {
  Draw(PlaneTexts);
  Copies = 3;
  Form.OnPrint3D();
  Copies = std::nullopt;
  QFile::remove(Pdf);
  Form.OnPrint2D();
  EXPECT_EQ(CopiesOffered, 1);
  EXPECT_EQ(PageCount(Pdf), 1);

  Copies = 2;
  Form.OnPrint2D();
  EXPECT_EQ(PageCount(Pdf), 2);
  Copies = std::nullopt;
  Form.OnPrint2D();
  EXPECT_EQ(CopiesOffered, 1);
  EXPECT_EQ(PageCount(Pdf), 1);
}

// A definition longer than the room below the picture goes on on further
// pages, each line from the height of the title down, and every copy of a
// curve page takes its pages anew: nothing falls off a page, nothing is lost.
TEST_F(PrintCommands, ADefinitionTooLongForThePageGoesOnOnTheNext) {
  const QString formula = SineSum(60);
  QStringList texts = PlaneTexts;
  texts[0] = formula;
  Draw(texts);
  const struct Case {
    const char* command;
    void (TBasicSurfForm::*handler)();
    int copies;
  } cases[] = {
      {"Print Curve", &TBasicSurfForm::OnPrint2D, 1},
      {"Print Curve", &TBasicSurfForm::OnPrint2D, 2},
      {"Print Surface", &TBasicSurfForm::OnPrint3D, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << ", " << c.copies << " copies");
    Copies = c.copies;
    (Form.*c.handler)();
    const std::vector<TPdfPage> pages = PdfLines(Pdf);
    ASSERT_GE(pages.size(), 2u * c.copies);
    ASSERT_EQ(pages.size() % c.copies, 0u);
    const std::size_t pagesPerCopy = pages.size() / c.copies;
    const double titleTop = pages[0][0].Top;
    QStringList lines;
    for (std::size_t i = 0; i < pagesPerCopy; ++i) {
      const TPdfPage& page = pages[i];
      ASSERT_FALSE(page.empty());
      for (const TPdfLine& line : page) EXPECT_LE(line.Bottom, PrintableBottom) << line.Text.toStdString();
      if (i > 0) {
        EXPECT_NEAR(page[0].Top, titleTop, 1.0) << "page " << i + 1;
      }
      lines << Texts(page);
    }
    for (std::size_t i = pagesPerCopy; i < pages.size(); ++i)
      EXPECT_EQ(Texts(pages[i]), Texts(pages[i % pagesPerCopy])) << "page " << i + 1;

    const qsizetype x = lines.indexOf(QRegularExpression("^x\\(u,v\\) = .*"));
    const qsizetype y = lines.indexOf(QRegularExpression("^y\\(u,v\\) = .*"));
    ASSERT_TRUE(x >= 0 && y > x);
    EXPECT_EQ(lines.mid(x, y - x).join(' '), "x(u,v) = " + formula);
    EXPECT_EQ(lines.mid(y, 4), QStringList({"y(u,v) = v", "z(u,v) = 0", "-1 < u < 1 , -1 < v < 1",
                                            "Sphere center = (0, 0), Radius = 0.5"}));
    EXPECT_EQ(lines.mid(y + 4).join(' ').toStdString(),
              CriticalRadiiPrintLine(Form.Cut.CriticalRadii->Current()));
  }
}

TEST_F(PrintCommands, NothingIsPrintedWithoutAPictureOrWhilePrinting) {
  Form.OnPrint2D();
  Form.OnPrint3D();
  EXPECT_EQ(DialogRuns, 0) << "before any draw";

  Draw(PlaneTexts);
  Form.Document.File.PrintingNow = true;
  Form.OnPrint3D();
  EXPECT_EQ(DialogRuns, 0) << "Print Surface while a print runs";
  Form.Document.File.PrintingNow = false;

  Form.EditWithTag(1)->setText("u+");
  Form.OnDrawIt();
  ASSERT_FALSE(Form.Cut.SurfaceReady);
  Form.OnPrint2D();
  Form.OnPrint3D();
  EXPECT_EQ(DialogRuns, 0) << "after a failed draw";
}

// A printer that cannot start is a printer error: it reaches the general
// error handler. Nothing is left behind: no print flag, no printer-sized
// picture.
TEST_F(PrintCommands, PrinterThatCannotStartRaisesAnErrorAndLeavesTheWindowAsItWas) {
  Draw(PlaneTexts);
  const struct Case {
    const char* what;
    std::function<void(QPrinter&)> setUp;
    const char* message;
  } cases[] = {
      {"output file in a missing folder",
       [&](QPrinter& printer) { printer.setOutputFileName(Dir.filePath("missing/page.pdf")); },
       "The printer cannot start printing"},
      {"margins larger than the paper",
       [](QPrinter& printer) { printer.setPageMargins(QMarginsF(200, 200, 200, 200), QPageLayout::Millimeter); },
       "The printer's page has no printable area"},
  };
  const struct Command {
    const char* name;
    void (TBasicSurfForm::*handler)();
  } commands[] = {{"Print Curve", &TBasicSurfForm::OnPrint2D}, {"Print Surface", &TBasicSurfForm::OnPrint3D}};
  for (const Case& c : cases) {
    for (const Command& command : commands) {
      SCOPED_TRACE(testing::Message() << c.what << ", " << command.name);
      TBasicSurfForm form;
      for (int tag = 1; tag <= TBasicSurfForm::FieldCount; ++tag) form.EditWithTag(tag)->setText(PlaneTexts[tag - 1]);
      form.OnDrawIt();
      ASSERT_TRUE(form.Cut.SurfaceReady);
      SetUpPrinter = c.setUp;
      std::string failure;
      try {
        (form.*command.handler)();
      } catch (const std::runtime_error& error) {
        failure = error.what();
      }
      EXPECT_EQ(failure, c.message);
      EXPECT_FALSE(form.Document.File.PrintingNow);
      EXPECT_EQ(form.Cut.Renderer->Bitmap.Width(), 402);
      EXPECT_FALSE(QFile::exists(Pdf));
    }
  }

  // Through the menu's shortcut the error reaches the general error handler.
  QStringList shown;
  ShowErrorMessage = [&](const QString& message) { shown << message; };
  SetUpPrinter = cases[0].setUp;
  Form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&Form));
  const int runs = DialogRuns;
  QTest::keyClick(&Form, Qt::Key_P, Qt::ControlModifier);
  EXPECT_EQ(DialogRuns, runs + 1);
  EXPECT_EQ(shown, QStringList{"The printer cannot start printing"});
  EXPECT_FALSE(Form.Document.File.PrintingNow);
}

// Whatever escapes in the middle of "Print Surface..." still ends the
// document and brings the view back to the screen's size, showing the
// picture its picking now works on: like a finished print, the pan is gone.
TEST_F(PrintCommands, ErrorInTheMiddleOfPrintingEndsTheDocumentAndRestoresTheView) {
  Draw(PlaneTexts);
  std::string error;
  Form.Cut.Renderer->DragView({200, 200}, {260, 200}, CtrlKeyBit, error);
  ASSERT_EQ(error, "");
  Form.Drawing3D->Invalidate();
  const QImage panned = Form.Drawing3D->Surface().copy();

  struct TPrinterFault {};
  TransferDeviceIndependentBitmap = [](QPainter&, const QRect&, const QImage&) { throw TPrinterFault(); };
  EXPECT_THROW(Form.OnPrint3D(), TPrinterFault);
  EXPECT_FALSE(Form.Document.File.PrintingNow);
  EXPECT_EQ(Form.Cut.Renderer->Bitmap.Width(), 402);
  EXPECT_EQ(Form.Cut.Renderer->ViewRect.Right, 400);
  const QImage shown = Form.Drawing3D->Surface().copy();
  EXPECT_FALSE(shown == panned);
  Form.Drawing3D->Invalidate();
  EXPECT_TRUE(Form.Drawing3D->Surface() == shown) << "the view shows the renderer's picture";
  TParameterPair uv;
  TVector point;
  EXPECT_TRUE(Form.Cut.Renderer->PickPoint({200, 200}, uv, point));
  EXPECT_EQ(PageCount(Pdf), 1) << "the document was ended";
}

TEST_F(PrintCommands, QuitIsRefusedWhilePrintingAndWorksAfterwards) {
  Draw(PlaneTexts);
  bool visibleAfterQuit = false;
  DuringDialog = [&] {
    Form.Quit1->trigger();
    visibleAfterQuit = Form.isVisible();
  };
  Form.OnPrint2D();
  EXPECT_TRUE(visibleAfterQuit);
  EXPECT_EQ(Questions, 0) << "no question while printing";
  EXPECT_TRUE(QFile::exists(Pdf));
  Form.Quit1->trigger();
  EXPECT_EQ(Questions, 1);
  EXPECT_FALSE(Form.isVisible());
}

}  // namespace
