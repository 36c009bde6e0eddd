// The diagram of the critical radii over a family of cuts on the command
// line: --diagram read and refused, the table it prints held against the
// torus's radii known in closed form, members that overflow as gaps, and
// the export's table and pictures.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <vector>

#include "OrbicutProcess.h"
#include "SurfaceFile.h"

namespace {

constexpr double pi = std::numbers::pi;

// The torus of radii 2 and 1 on [-pi, pi]^2, its sphere about its point
// (0, 0).
const QStringList TorusTexts = {"(p + q cos(v)) cos(u)", "(p + q cos(v)) sin(u)", "q sin(v)", "-pi", "pi", "-pi", "pi",
                                "40", "1", "2", "4", "0.2", "1", "2", "-3", "1", "3", "-5", "1", "5", "0", "0", "2"};
// A square whose height p^400 u overflows once p passes 10^(308.25 / 400),
// about 5.9.
const QStringList OverflowTexts = {"u", "v", "p^400 u", "-1", "1", "-1", "1", "30", "0", "1", "10", "-5",
                                   "1", "5", "-3", "1", "3", "-5", "1", "5", "0.2", "-0.1", "0.5"};

void WriteSurfaceFile(const QString& fileName, const QStringList& texts) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(JoinLines(QStringList{"OrbFile", "0", "23"} + texts));
}

struct TDiagramRow {
  int Curve;
  QString Kind;
  double Value, Radius;
};

// The rows of a diagram table after its header, the notes apart; every
// number written to read back exactly.
std::vector<TDiagramRow> ReadDiagram(const QString& table, QStringList& notes) {
  const QStringList lines = table.split('\n', Qt::SkipEmptyParts);
  EXPECT_FALSE(lines.isEmpty());
  if (lines.isEmpty()) return {};
  EXPECT_EQ(lines[0], "curve,kind,value,u,v,x,y,z,radius");
  std::vector<TDiagramRow> rows;
  for (const QString& line : lines.mid(1)) {
    if (line.startsWith('#')) {
      notes.append(line);
      continue;
    }
    const QStringList fields = line.split(',');
    EXPECT_EQ(fields.size(), 9) << line.toStdString();
    if (fields.size() != 9) break;
    for (int i = 2; i < 9; ++i)
      EXPECT_EQ(fields[i], QString::number(fields[i].toDouble(), 'g', 17)) << line.toStdString();
    rows.push_back({fields[0].toInt(), fields[1], fields[2].toDouble(), fields[8].toDouble()});
  }
  return rows;
}

class DiagramCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  QString PathOf(const char* name) const { return Dir.filePath(name); }
  QTemporaryDir Dir;
};

}  // namespace

TEST(DiagramCommandLine, ReadsAFamilyAndRefusesAFaultyOne) {
  struct Case {
    QStringList arguments;
    TCommandAction action;
    TDiagramSubject subject;
    double from, to;
    int samples;
    const char* error;  // a part of the refusal, or nothing
  };
  const auto Diagram = TCommandAction::Diagram, Export = TCommandAction::Export, Usage = TCommandAction::UsageError;
  const auto CentreU = TDiagramSubject::CentreU, CentreV = TDiagramSubject::CentreV, S = TDiagramSubject::S;
  const Case cases[] = {
      {{"--diagram", "centre-u", "-1", "1", "200", "torus.oRb"}, Diagram, CentreU, -1, 1, 200, nullptr},
      {{"torus.oRb", "--diagram", "centre-v", "-pi", "pi/2", "2"}, Diagram, CentreV, -pi, pi / 2, 2, nullptr},
      {{"--diagram", "s", "0", "1,5", "9999", "--export", "out", "torus.oRb"}, Export, S, 0, 1.5, 9999, nullptr},
      {{"--diagram", "centre-u", "0", "1", "1", "torus.oRb"}, Usage, CentreU, 0, 0, 0,
       "--diagram needs a whole number of samples from 2 to 9999, not '1'"},
      {{"--diagram", "centre-u", "0", "1", "10000", "torus.oRb"}, Usage, CentreU, 0, 0, 0, "not '10000'"},
      {{"--diagram", "centre-u", "zero", "1", "5", "torus.oRb"}, Usage, CentreU, 0, 0, 0,
       "--diagram needs numbers for FROM and TO, not 'zero'"},
      {{"--diagram", "radius", "0", "1", "5", "torus.oRb"}, Usage, CentreU, 0, 0, 0,
       "Unknown family 'radius': choose centre-u, centre-v, p, q, r or s"},
      {{"torus.oRb", "--diagram", "p", "0", "1"}, Usage, CentreU, 0, 0, 0, "--diagram needs WHAT FROM TO SAMPLES"},
      {{"--diagram", "p", "0", "1", "5"}, Usage, CentreU, 0, 0, 0, "--diagram needs a file to draw"},
      {{"--diagram", "p", "0", "1", "5", "--diagram", "q", "0", "1", "5", "torus.oRb"}, Usage, CentreU, 0, 0, 0,
       "--diagram is given twice"},
      {{"--diagram", "p", "0", "1", "5", "--critical", "torus.oRb"}, Usage, CentreU, 0, 0, 0, "--critical"},
      {{"--diagram", "p", "0", "1", "5", "torus.oRb", "--view", "plane"}, Usage, CentreU, 0, 0, 0,
       "--view belongs to --export"},
      {{"--diagram", "p", "0", "1", "5", "--sweep", "q", "0", "1", "5", "--export", "out", "torus.oRb"}, Usage,
       CentreU, 0, 0, 0, "--diagram and --sweep go apart"},
  };
  for (const Case& c : cases) {
    const std::string what = c.arguments.join(' ').toStdString();
    const TCommandLine parsed = ParseCommandLine(c.arguments);
    ASSERT_EQ(parsed.Action, c.action) << what << ": " << parsed.Error.toStdString();
    if (c.error) {
      EXPECT_TRUE(parsed.Error.contains(c.error)) << what << ": " << parsed.Error.toStdString();
      continue;
    }
    ASSERT_TRUE(parsed.Diagram.has_value()) << what;
    EXPECT_EQ(parsed.Diagram->Subject, c.subject) << what;
    EXPECT_DOUBLE_EQ(parsed.Diagram->From, c.from) << what;
    EXPECT_DOUBLE_EQ(parsed.Diagram->To, c.to) << what;
    EXPECT_EQ(parsed.Diagram->Samples, c.samples) << what;
    EXPECT_EQ(parsed.FileName, "torus.oRb") << what;
  }
}

// The torus's centre walking round the tube, v0 from -pi to pi at u = 0: at
// every sample the radii of the surface's own critical points are 0 (the
// minimum), 2 (a saddle), D - 1 (a saddle) and D + 1 (the maximum), D being
// the distance from the centre to (-2, 0, 0); the maximum is one curve.
TEST_F(DiagramCommand, TorusDiagramIsPrintedWithItsRadiiInClosedForm) {
  WriteSurfaceFile(PathOf("torus.oRb"), TorusTexts);
  const TRun run = RunOrbicut({"--diagram", "centre-v", "-pi", "pi", "25", PathOf("torus.oRb")});
  ASSERT_EQ(run.ExitCode, ExitDrawn) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
  QStringList notes;
  const std::vector<TDiagramRow> rows = ReadDiagram(run.Out, notes);
  ASSERT_FALSE(notes.isEmpty());
  EXPECT_TRUE(notes[0].startsWith("# family centre-v from -3.1415926535897931 to 3.1415926535897931 in 25 samples"))
      << notes[0].toStdString();

  std::map<double, std::multiset<double>> surfaceRadii;
  std::set<int> maximumCurves;
  const std::set<QString> kinds = {"minimum", "maximum", "saddle", "edge minimum", "edge maximum", "corner",
                                   "singular point of the parametrisation"};
  for (const TDiagramRow& row : rows) {
    EXPECT_TRUE(kinds.contains(row.Kind.startsWith("degenerate ") ? row.Kind.mid(11) : row.Kind))
        << row.Kind.toStdString();
    if (row.Kind == "minimum" || row.Kind == "saddle" || row.Kind == "maximum") surfaceRadii[row.Value].insert(row.Radius);
    if (row.Kind == "maximum") maximumCurves.insert(row.Curve);
  }
  ASSERT_EQ(surfaceRadii.size(), 25u);
  for (const auto& [v0, radii] : surfaceRadii) {
    const double D = std::hypot(4 + std::cos(v0), std::sin(v0));
    const std::multiset<double> expected = {0, 2, D - 1, D + 1};
    ASSERT_EQ(radii.size(), expected.size()) << "v0 = " << v0;
    auto found = radii.begin();
    for (double radius : expected) EXPECT_NEAR(*found++, radius, 1e-7) << "v0 = " << v0;
  }
  EXPECT_EQ(maximumCurves.size(), 1u);
}

// Members whose surface overflows are gaps, with the message a Draw gives;
// the members before them are whole.
TEST_F(DiagramCommand, MembersThatOverflowAreGaps) {
  WriteSurfaceFile(PathOf("overflow.oRb"), OverflowTexts);
  const TRun run = RunOrbicut({"--diagram", "p", "0", "10", "11", PathOf("overflow.oRb")});
  ASSERT_EQ(run.ExitCode, ExitDrawn) << run.Err.toStdString();
  QStringList notes;
  const std::vector<TDiagramRow> rows = ReadDiagram(run.Out, notes);
  for (int p = 6; p <= 10; ++p)
    EXPECT_TRUE(notes.contains(QString("# gap at %1: Floating point overflow").arg(p))) << p;
  std::set<double> values;
  for (const TDiagramRow& row : rows) values.insert(row.Value);
  EXPECT_EQ(values, (std::set<double>{0, 1, 2, 3, 4, 5}));
}

// The export writes the table it prints, and the diagram as an SVG picture
// (each curve a path, the axes' captions as text) and as a PDF page; a family
// the surface cannot take is refused with its reason.
TEST_F(DiagramCommand, ExportWritesTheTableAndThePictures) {
  WriteSurfaceFile(PathOf("torus.oRb"), TorusTexts);
  const QString out = Dir.filePath("out");
  const QStringList family = {"--diagram", "q", "0.4", "1.6", "13"};
  const TRun exported = RunOrbicut(family + QStringList{"--export", out, PathOf("torus.oRb")});
  ASSERT_EQ(exported.ExitCode, ExitDrawn) << exported.Err.toStdString();
  const TRun printed = RunOrbicut(family + QStringList{PathOf("torus.oRb")});
  ASSERT_EQ(printed.ExitCode, ExitDrawn) << printed.Err.toStdString();
  QFile table(out + "/diagram.csv");
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(table.readAll()), printed.Out);
  QFile svg(out + "/diagram.svg");
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  const QString picture = QString::fromUtf8(svg.readAll());
  // At least a path a curve.
  QStringList notes;
  std::set<int> curves;
  for (const TDiagramRow& row : ReadDiagram(printed.Out, notes)) curves.insert(row.Curve);
  EXPECT_GE(curves.size(), 4u);
  EXPECT_GE(picture.count("<path"), static_cast<qsizetype>(curves.size()));
  for (const char* caption : {">q<", ">radius<"}) EXPECT_TRUE(picture.contains(caption)) << caption;
  QFile pdf(out + "/diagram.pdf");
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
  EXPECT_TRUE(QFile::exists(out + "/surface.png"));

  const struct {
    QStringList Family;
    const char* Reason;
  } refused[] = {
      {{"--diagram", "r", "0", "1", "5"}, "The formulas do not use 'r'"},
      {{"--diagram", "centre-u", "0", "4", "5"}, "The diagram's 'centre-u' must stay between -3.14159 and 3.14159"},
      {{"--diagram", "p", "0.5", "2", "5"}, "The diagram's 'p' must stay between 1 and 4"},
  };
  for (const auto& c : refused) {
    const TRun run = RunOrbicut(c.Family + QStringList{PathOf("torus.oRb")});
    EXPECT_EQ(run.ExitCode, ExitUsage) << c.Reason;
    EXPECT_TRUE(run.Err.contains(c.Reason)) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.isEmpty());
  }
}

// The diagram's picture takes the export's style and labels like the other
// vector figures: with paper, a title line with the file's name, the ticks'
// values and the axes' names as text in the embedded figures' font; without
// labels, or in the screen's colours unless asked, no text at all.
TEST_F(DiagramCommand, PictureTakesTheStyleAndItsLabels) {
  WriteSurfaceFile(PathOf("torus.oRb"), TorusTexts);
  const QStringList family = {"--diagram", "q", "0.4", "1.6", "13"};
  const struct Case {
    QStringList options;
    bool labels;
  } cases[] = {
      {{}, true},
      {{"--no-labels"}, false},
      {{"--style", "screen"}, false},
      {{"--style", "screen", "--labels"}, true},
  };
  for (const Case& c : cases) {
    const QString what = c.options.join(' ');
    const QString out = Dir.filePath("out");
    const TRun run = RunOrbicut(family + QStringList{"--export", out, PathOf("torus.oRb")} + c.options);
    ASSERT_EQ(run.ExitCode, ExitDrawn) << what.toStdString() << run.Err.toStdString();
    QFile svg(out + "/diagram.svg");
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    const QString picture = QString::fromUtf8(svg.readAll());
    for (const char* text : {">torus<", ">q<", ">radius<", ">0.5<"})
      EXPECT_EQ(picture.contains(text), c.labels) << what.toStdString() << " " << text;
    EXPECT_EQ(picture.contains("<text"), c.labels) << what.toStdString();
    if (c.options.isEmpty()) {
      EXPECT_TRUE(picture.contains(R"(<g fill="#ffffff")")) << "paper's white ground";
    }

    QProcess fonts;
    fonts.start("pdffonts", {out + "/diagram.pdf"});
    ASSERT_TRUE(fonts.waitForFinished(60000));
    const QStringList rows = QString::fromLatin1(fonts.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts).mid(2);
    EXPECT_EQ(rows.isEmpty(), !c.labels) << what.toStdString();
    for (const QString& row : rows) {
      EXPECT_TRUE(row.startsWith("DejaVuSans")) << row.toStdString();
      EXPECT_EQ(row.split(' ', Qt::SkipEmptyParts).value(4), "yes") << row.toStdString();
    }
  }
}
