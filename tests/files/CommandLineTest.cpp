// The command line: its parsing, the headless export run as a separate
// program, and a file opened at start.
#include "CommandLine.h"

#include <gtest/gtest.h>

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "CutFixture.h"
#include "DialogSeams.h"
#include "FBasicSurfForm.h"
#include "OrbicutProcess.h"
#include "PdfTools.h"
#include "ProgramWindows.h"
#include "SurfaceFile.h"

namespace {

// The 23 texts of a surface file after its three head lines. Places 0 to 2 hold the formulas for
// x, y and z, 3 to 6 the ranges of u and v, 20 and 21 the centre's u and v, and 22 the radius.
// Tests change single places by index, so the order matters.
const QStringList DefaultTexts = {
    "v(16 u^5 - 20 u^3 + 5 u)", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)", "v", "-1", "1", "-1", "1", "40",
    "-3", "1", "3", "-5", "1", "5", "-3", "1", "3", "-5", "1", "5", "0", "0", "0.1"};
// A flat square cut by a sphere of radius 0.5 about (0.2, -0.1, 0).
const QStringList PlaneTexts = {"u", "v", "0", "-1", "1", "-1", "1", "30", "-3", "1", "3", "-5", "1", "5",
                                "-3", "1", "3", "-5", "1", "5", "0.2", "-0.1", "0.5"};

// Writes three head lines and then the texts, so a list of 23 gives a file of 26 lines. The
// signature can be replaced to make a file that must be refused. A failed ASSERT leaves only this
// helper, not the test that called it.
void WriteSurfaceFile(const QString& fileName, const QStringList& texts, const QString& signature = "OrbFile") {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(JoinLines(QStringList{signature, "0", "23"} + texts));
}

// One row of nodes.csv, with its fields in the order of the columns.
struct TCsvNode {
  double u, v, x, y, z;
  int start;
};

// Reads nodes.csv, checking its header and that every number is written
// with 17 significant digits.
std::vector<TCsvNode> ReadNodes(const QString& fileName) {
  QFile file(fileName);
  // The checks here are EXPECT, because gtest's ASSERT needs a function that returns nothing. The
  // early return and the break below therefore guard the indexing themselves.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromLatin1(file.readAll()).split('\n', Qt::SkipEmptyParts);
  EXPECT_FALSE(lines.isEmpty());
  if (lines.isEmpty()) return {};
  EXPECT_EQ(lines[0], "u,v,x,y,z,start");
  std::vector<TCsvNode> nodes;
  for (const QString& line : lines.mid(1)) {
    const QStringList fields = line.split(',');
    EXPECT_EQ(fields.size(), 6) << line.toStdString();
    // A row of the wrong length ends the reading, as the code below indexes six fields. The nodes
    // read so far are still returned, so a test that compares the count fails as well.
    if (fields.size() != 6) break;
    double numbers[5];
    for (int i = 0; i < 5; ++i) {
      numbers[i] = fields[i].toDouble();
      // Seventeen significant digits are enough to bring back the same double, so writing the
      // parsed value again must give the same text. A tenth has to appear as 0.10000000000000001;
      // a shortened "0.1" fails, while "0.5" is already exact and passes.
      EXPECT_EQ(fields[i], QString::number(numbers[i], 'g', 17)) << line.toStdString();
    }
    nodes.push_back({numbers[0], numbers[1], numbers[2], numbers[3], numbers[4], fields[5].toInt()});
  }
  return nodes;
}

// Gives each test an empty temporary folder of its own, removed afterwards, so files of one test
// cannot satisfy the checks of another.
class Export : public CutFixture {
 protected:
  // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on without
  // its folder.
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  QString PathOf(const char* name) const { return Dir.filePath(name); }
  // Paths inside "out", the folder most tests here pass to --export.
  QString OutPath(const char* name) const { return Dir.filePath(QString("out/") + name); }

  QTemporaryDir Dir;
};

TEST(CommandLine, ParsesEveryFormAndRefusesTheRest) {
  // One command line with the values expected from it. `view` is the number the parser stores: 0
  // for sphere, 1 for stereo and 2 for plane; 1 is also the value when --view is absent.
  struct Case {
    QStringList arguments;
    TCommandAction action;
    const char* file;
    const char* dir;
    std::uint8_t view;
  };
  // Short names keep the table readable. Inside this test Export means the action and hides the
  // fixture class of the same name.
  const auto Run = TCommandAction::Run, Export = TCommandAction::Export, Help = TCommandAction::Help,
             Version = TCommandAction::Version, Usage = TCommandAction::UsageError,
             Critical = TCommandAction::Critical;
  // The rows fix these rules: options and the file may come in any order, a request for help wins
  // over a complete export, and --version ahead of --help gives the version. A second file, a
  // repeated option, a missing value and an unknown option are usage errors. --view needs
  // --export, and --critical accepts a file and nothing else.
  const Case cases[] = {
      {{}, Run, "", "", 1},
      {{"torus.oRb"}, Run, "torus.oRb", "", 1},
      {{"--export", "out", "torus.oRb"}, Export, "torus.oRb", "out", 1},
      {{"--export", "out", "torus.oRb", "--view", "sphere"}, Export, "torus.oRb", "out", 0},
      {{"--export", "out", "torus.oRb", "--view", "stereo"}, Export, "torus.oRb", "out", 1},
      {{"--view", "plane", "torus.oRb", "--export", "out"}, Export, "torus.oRb", "out", 2},
      {{"--help"}, Help, "", "", 1},
      {{"-h"}, Help, "", "", 1},
      {{"--export", "out", "torus.oRb", "--help"}, Help, "", "", 1},
      {{"--version"}, Version, "", "", 1},
      {{"torus.oRb", "--version", "--help"}, Version, "", "", 1},
      {{"a.oRb", "b.oRb"}, Usage, "", "", 1},
      {{"--export", "out"}, Usage, "", "", 1},
      {{"--export"}, Usage, "", "", 1},
      {{"--export", "out", "torus.oRb", "--view"}, Usage, "", "", 1},
      {{"--export", "out", "torus.oRb", "--view", "side"}, Usage, "", "", 1},
      {{"--export", "out", "torus.oRb", "--view", "plane", "--view", "plane"}, Usage, "", "", 1},
      {{"--export", "a", "--export", "b", "torus.oRb"}, Usage, "", "", 1},
      {{"torus.oRb", "--view", "plane"}, Usage, "", "", 1},
      {{"--verbose", "torus.oRb"}, Usage, "", "", 1},
      {{"--critical", "torus.oRb"}, Critical, "torus.oRb", "", 1},
      {{"torus.oRb", "--critical"}, Critical, "torus.oRb", "", 1},
      {{"--critical"}, Usage, "", "", 1},
      {{"--critical", "torus.oRb", "--critical"}, Usage, "", "", 1},
      {{"--critical", "--export", "out", "torus.oRb"}, Usage, "", "", 1},
      {{"--critical", "torus.oRb", "--view", "plane"}, Usage, "", "", 1},
      {{"--critical", "torus.oRb", "--sweep", "radius", "0", "1", "5"}, Usage, "", "", 1},
  };
  for (const Case& c : cases) {
    const std::string what = c.arguments.join(' ').toStdString();
    const TCommandLine parsed = ParseCommandLine(c.arguments);
    EXPECT_EQ(parsed.Action, c.action) << what;
    // Ties the two together in both directions: a usage error must carry a message, and any other
    // action must carry none.
    EXPECT_EQ(parsed.Error.isEmpty(), c.action != Usage) << what;
    // For help, version and usage errors the remaining fields are not compared, so the values in
    // those rows only fill the table.
    if (c.action != Run && c.action != Export && c.action != Critical) continue;
    EXPECT_EQ(parsed.FileName, c.file) << what;
    EXPECT_EQ(parsed.ExportDir, c.dir) << what;
    EXPECT_EQ(parsed.ViewMode, c.view) << what;
  }
}

// --style names the look of every picture, --labels and --no-labels the
// vector pictures' labels, --page-size the side of the PDF pages,
// --no-caption the frames' strip; each belongs to what it changes and is
// given once.
TEST(CommandLine, ReadsTheFiguresChoices) {
  // An empty `style` or `labels` means that the option was not given, which the parser must keep
  // apart from a stated choice: `labels` is empty, true for --labels or false for --no-labels.
  struct Case {
    QStringList arguments;
    std::optional<TFigureStyle> style;
    bool captions;
    std::optional<bool> labels;
    double centimetres;
    const char* error;  // a part of the refusal, or nothing
  };
  // The page size in centimetres that the parser must report when --page-size is absent.
  constexpr double Default = 10;
  const QStringList exportArguments = {"--export", "out", "torus.oRb"};
  const QStringList sweepArguments = QStringList{"--sweep", "radius", "0", "2", "5"} + exportArguments;
  const QStringList diagramArguments = QStringList{"--diagram", "q", "0.4", "1.6", "13"} + exportArguments;
  // A diagram without --export, needed to show that --labels is refused there although --diagram
  // itself is present.
  const QStringList diagramAlone = {"--diagram", "q", "0.4", "1.6", "13", "torus.oRb"};
  const std::optional<TFigureStyle> none;
  const std::optional<bool> unsaid;
  // Rows without an error text must parse, and all their fields count. Rows with one are checked
  // for the refusal alone, so their other values only fill the table. The pairs show the
  // dependencies: --no-caption is accepted with a sweep and refused without one, while --no-labels
  // is accepted with a plain export or a diagram and refused with a sweep.
  const Case cases[] = {
      {exportArguments, none, true, unsaid, Default, nullptr},
      {exportArguments + QStringList{"--style", "paper"}, TFigureStyle::Paper, true, unsaid, Default, nullptr},
      {QStringList{"--style", "screen"} + exportArguments, TFigureStyle::Screen, true, unsaid, Default, nullptr},
      {sweepArguments, none, true, unsaid, Default, nullptr},
      {sweepArguments + QStringList{"--no-caption"}, none, false, unsaid, Default, nullptr},
      {exportArguments + QStringList{"--no-labels"}, none, true, false, Default, nullptr},
      {QStringList{"--labels", "--style", "screen"} + exportArguments, TFigureStyle::Screen, true, true, Default, nullptr},
      {exportArguments + QStringList{"--page-size", "6.5"}, none, true, unsaid, 6.5, nullptr},
      {diagramArguments + QStringList{"--no-labels", "--style", "paper"}, TFigureStyle::Paper, true, false, Default, nullptr},
      {exportArguments + QStringList{"--style", "print"}, none, true, unsaid, Default, "Unknown style 'print': choose screen or paper"},
      {exportArguments + QStringList{"--style"}, none, true, unsaid, Default, "--style needs a value"},
      {exportArguments + QStringList{"--style", "paper", "--style", "screen"}, none, true, unsaid, Default, "--style is given twice"},
      {QStringList{"torus.oRb", "--style", "paper"}, none, true, unsaid, Default, "--style belongs to --export"},
      {exportArguments + QStringList{"--no-caption"}, none, true, unsaid, Default, "--no-caption belongs to --sweep"},
      {sweepArguments + QStringList{"--no-caption", "--no-caption"}, none, true, unsaid, Default, "--no-caption is given twice"},
      {QStringList{"--critical", "torus.oRb", "--style", "paper"}, none, true, unsaid, Default, "--critical is given with a file alone"},
      {exportArguments + QStringList{"--page-size", "2"}, none, true, unsaid, Default, "--page-size needs centimetres from 3 to 100, not '2'"},
      {exportArguments + QStringList{"--page-size", "A4"}, none, true, unsaid, Default, "not 'A4'"},
      {exportArguments + QStringList{"--page-size"}, none, true, unsaid, Default, "--page-size needs a value"},
      {exportArguments + QStringList{"--page-size", "8", "--page-size", "9"}, none, true, unsaid, Default, "--page-size is given twice"},
      {exportArguments + QStringList{"--labels", "--no-labels"}, none, true, unsaid, Default, "--labels or --no-labels is given twice"},
      {QStringList{"torus.oRb", "--no-labels"}, none, true, unsaid, Default, "--no-labels belongs to --export"},
      {QStringList{"torus.oRb", "--page-size", "8"}, none, true, unsaid, Default, "--page-size belongs to --export"},
      {diagramAlone + QStringList{"--labels"}, none, true, unsaid, Default, "--labels belongs to --export"},
      {sweepArguments + QStringList{"--no-labels"}, none, true, unsaid, Default, "go apart from it"},
      {QStringList{"--critical", "torus.oRb", "--page-size", "8"}, none, true, unsaid, Default, "--critical is given with a file alone"},
  };
  for (const Case& c : cases) {
    const std::string what = c.arguments.join(' ').toStdString();
    const TCommandLine parsed = ParseCommandLine(c.arguments);
    if (c.error) {
      EXPECT_EQ(parsed.Action, TCommandAction::UsageError) << what;
      EXPECT_TRUE(parsed.Error.contains(c.error)) << what << ": " << parsed.Error.toStdString();
      continue;
    }
    // ASSERT stops here, since the fields compared below mean little when the line was refused by
    // mistake.
    ASSERT_EQ(parsed.Action, TCommandAction::Export) << what << ": " << parsed.Error.toStdString();
    EXPECT_EQ(parsed.Style, c.style) << what;
    EXPECT_EQ(parsed.Labels, c.labels) << what;
    EXPECT_EQ(parsed.PageCentimetres, c.centimetres) << what;
    // The captions belong to the sweep, so `captions` is compared only in the rows that have one.
    if (parsed.Sweep) {
      EXPECT_EQ(parsed.Sweep->Captions, c.captions) << what;
    }
  }
}

TEST(CommandLine, ReadsASweepAndRefusesAFaultyOne) {
  // For a refused line only `error` matters; the subject, range and frame count beside it are
  // fillers.
  struct Case {
    QStringList arguments;
    TSweepSubject subject;
    double from, to;
    int frames;
    const char* error;  // a part of the refusal, or nothing
  };
  const QStringList exportArguments = {"--export", "out", "torus.oRb"};
  const auto Radius = TSweepSubject::Radius, Q = TSweepSubject::Q;
  // The accepted rows show what the numbers may look like: "2pi" is read as a multiple of pi,
  // "1,5" with a comma as 1.5, and the range may run downwards, as from 2 to 0.5. The frame counts
  // 1 and 9999 are the two ends of the allowed range; the refused rows try 0 and 10000 just
  // outside it, and 2.5 as no whole number.
  const Case cases[] = {
      {QStringList{"--sweep", "radius", "0", "2pi", "120"} + exportArguments, Radius, 0, 2 * std::numbers::pi, 120, nullptr},
      {exportArguments + QStringList{"--sweep", "q", "-1", "1,5", "1", "--view", "plane"}, Q, -1, 1.5, 1, nullptr},
      {QStringList{"--sweep", "radius", "2", "0.5", "9999"} + exportArguments, Radius, 2, 0.5, 9999, nullptr},
      {QStringList{"--sweep", "radius", "0", "1", "0"} + exportArguments, Radius, 0, 0, 0,
       "--sweep needs a whole number of frames from 1 to 9999, not '0'"},
      {QStringList{"--sweep", "radius", "0", "1", "10000"} + exportArguments, Radius, 0, 0, 0, "not '10000'"},
      {QStringList{"--sweep", "radius", "0", "1", "2.5"} + exportArguments, Radius, 0, 0, 0, "not '2.5'"},
      {QStringList{"--sweep", "radius", "zero", "1", "5"} + exportArguments, Radius, 0, 0, 0,
       "--sweep needs numbers for FROM and TO, not 'zero'"},
      {QStringList{"--sweep", "t", "0", "1", "5"} + exportArguments, Radius, 0, 0, 0,
       "Unknown sweep 't': choose radius, p, q, r or s"},
      {exportArguments + QStringList{"--sweep", "radius", "0", "1"}, Radius, 0, 0, 0,
       "--sweep needs WHAT FROM TO FRAMES"},
      {QStringList{"--sweep", "radius", "0", "1", "5", "--sweep", "p", "0", "1", "5"} + exportArguments, Radius, 0,
       0, 0, "--sweep is given twice"},
      {QStringList{"--sweep", "radius", "0", "1", "5", "torus.oRb"}, Radius, 0, 0, 0, "--sweep belongs to --export"},
  };
  for (const Case& c : cases) {
    const std::string what = c.arguments.join(' ').toStdString();
    const TCommandLine parsed = ParseCommandLine(c.arguments);
    if (c.error) {
      EXPECT_EQ(parsed.Action, TCommandAction::UsageError) << what;
      EXPECT_TRUE(parsed.Error.contains(c.error)) << what << ": " << parsed.Error.toStdString();
      continue;
    }
    ASSERT_EQ(parsed.Action, TCommandAction::Export) << what << ": " << parsed.Error.toStdString();
    // Must come before the fields are read, because reading through an empty optional is
    // undefined.
    ASSERT_TRUE(parsed.Sweep.has_value()) << what;
    EXPECT_EQ(parsed.Sweep->Subject, c.subject) << what;
    // Allows a few units in the last place, since a value such as 2pi is calculated and may round
    // differently on the two sides.
    EXPECT_DOUBLE_EQ(parsed.Sweep->From, c.from) << what;
    EXPECT_DOUBLE_EQ(parsed.Sweep->To, c.to) << what;
    EXPECT_EQ(parsed.Sweep->Frames, c.frames) << what;
    EXPECT_EQ(parsed.FileName, "torus.oRb") << what;
  }
  // Without --sweep the optional stays empty, which is how a plain export is told from a film.
  EXPECT_FALSE(ParseCommandLine(exportArguments).Sweep.has_value());
}

TEST(CommandLine, HelpAndUsageErrors) {
  const TRun help = RunOrbicut({"--help"});
  EXPECT_EQ(help.ExitCode, 0);
  // Each part is looked for by itself, so a failure names the one missing from the help text, and
  // the wording around the parts may change freely.
  for (const char* part : {"--export DIR FILE.oRb", "--view sphere|stereo|plane", "surface.png", "curve.png",
                           "nodes.csv", "u,v,x,y,z,start", "surface.pdf", "curve.svg", "curve.pdf",
                           "--sweep radius|p|q|r|s FROM TO FRAMES", "frame-0001.png", "film.mp4",
                           "--critical FILE.oRb", "critical.csv", "kind,u,v,x,y,z,radius",
                           "[--labels|--no-labels] [--page-size CM]"})
    EXPECT_TRUE(help.Out.contains(part)) << part;

  // A usage error must speak on standard error only. A script that reads standard output then gets
  // nothing instead of a message it would take for data.
  const TRun wrong = RunOrbicut({"--export", "out", "torus.oRb", "--view", "side"});
  EXPECT_EQ(wrong.ExitCode, ExitUsage);
  EXPECT_TRUE(wrong.Err.contains("Unknown view 'side'")) << wrong.Err.toStdString();
  EXPECT_TRUE(wrong.Out.isEmpty());
}

TEST(CommandLine, VersionIsTheProjectVersion) {
  const TRun version = RunOrbicut({"--version"});
  EXPECT_EQ(version.ExitCode, 0);
  // The literals around the macro are joined by the compiler, and the whole output is compared, so
  // extra text or a missing newline fails too.
  EXPECT_EQ(version.Out, "Orbicut " ORBICUT_PROJECT_VERSION "\n");
  EXPECT_TRUE(version.Err.isEmpty()) << version.Err.toStdString();
}

// Runs the whole export as a separate process and then checks its files from two sides: the nodes
// must lie on the sphere, and they must lie on the surface given by the formulas.
TEST_F(Export, DefaultSurfaceGivesImagesAndTheCurveOnTheSphere) {
  WriteSurfaceFile(PathOf("default.oRb"), DefaultTexts);
  const TRun run = RunOrbicut({"--export", Dir.filePath("out"), PathOf("default.oRb")});
  ASSERT_EQ(run.ExitCode, ExitDrawn) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();

  const QImage surface(OutPath("surface.png")), curve(OutPath("curve.png"));
  // An image that is missing or cannot be read has the size 0 x 0, so the size checks also prove
  // that the files exist.
  EXPECT_EQ(surface.size(), QSize(400, 400));
  EXPECT_EQ(curve.size(), QSize(492, 492));

  // The sphere's centre is the surface point at (0, 0), the origin.
  const std::vector<TCsvNode> nodes = ReadNodes(OutPath("nodes.csv"));
  // ASSERT, because front() below must not be called on an empty list.
  ASSERT_GT(nodes.size(), 20u);
  EXPECT_EQ(nodes.front().start, 1);
  for (const TCsvNode& n : nodes) {
    const double u = n.u, v = n.v;
    // The distance from the origin is the radius, 0.1. It gets the wider tolerance of 1e-7, while
    // the coordinates below come straight from the formulas at the node's own u and v and are held
    // to 1e-12.
    EXPECT_NEAR(std::hypot(n.x, n.y, n.z), 0.1, 1e-7);
    EXPECT_NEAR(n.x, v * (16 * std::pow(u, 5) - 20 * std::pow(u, 3) + 5 * u), 1e-12);
    EXPECT_NEAR(n.y, v * (128 * std::pow(u, 8) - 256 * std::pow(u, 6) + 160 * std::pow(u, 4) - 32 * u * u), 1e-12);
    EXPECT_DOUBLE_EQ(n.z, v);
    EXPECT_TRUE(n.start == 0 || n.start == 1);
  }
}

// The figures' choices reach the files: no text without labels, and PDF
// pages of the size asked for.
TEST_F(Export, LabelsAndPageSizeReachTheVectorPictures) {
  WriteSurfaceFile(PathOf("default.oRb"), DefaultTexts);
  // A page side of 7 cm is 7 / 2.54 * 72 = 198.4 points, which the pages must round to 198. Both
  // options go in one run because they concern the same vector files.
  const TRun run = RunOrbicut({"--export", Dir.filePath("out"), PathOf("default.oRb"), "--no-labels", "--page-size", "7"});
  ASSERT_EQ(run.ExitCode, ExitDrawn) << run.Err.toStdString();
  QFile svg(OutPath("curve.svg"));
  ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
  // Labels would be written as text elements in the SVG, so none may appear.
  EXPECT_FALSE(svg.readAll().contains("<text"));
  // 7 cm to the nearest point
  for (const char* pdf : {"surface.pdf", "curve.pdf"}) EXPECT_EQ(PdfPageSize(OutPath(pdf)), QSizeF(198, 198)) << pdf;
}

// Every view of the same definition gives the same nodes; the CSV holds
// exactly the nodes of the file's Draw, in order.
TEST_F(Export, PlaneCutBySphereInEveryView) {
  WriteSurfaceFile(PathOf("plane.oRb"), PlaneTexts);
  // Draws the same file inside the test process too. This fills the fixture's Cut with the nodes
  // that each separate run below has to reproduce.
  ASSERT_TRUE(OpenAndDraw(PathOf("plane.oRb")).Succeeded());

  for (const char* view : {"sphere", "stereo", "plane"}) {
    const TRun run = RunOrbicut({"--export", Dir.filePath("out"), PathOf("plane.oRb"), "--view", view});
    ASSERT_EQ(run.ExitCode, ExitDrawn) << view << run.Err.toStdString();
    EXPECT_EQ(QImage(OutPath("surface.png")).size(), QSize(400, 400)) << view;
    const QImage curve(OutPath("curve.png"));
    EXPECT_EQ(curve.size(), QSize(492, 492)) << view;

    const std::vector<TCsvNode> nodes = ReadNodes(OutPath("nodes.csv"));
    // The counts must agree before the loop indexes both lists together.
    ASSERT_EQ(int(nodes.size()), Cut.NodeCount()) << view;
    for (int i = 0; i < Cut.NodeCount(); ++i) {
      const TCsvNode& n = nodes[i];
      // The nodes of the curve are counted from 1 and those read from the CSV from 0, hence the
      // shift by one.
      const Node3D& expected = Cut.Curve.Nodes[i + 1];
      // Exact equality is right here: with 17 digits the text gives back the same double, so any
      // difference means another node and not a rounding of the output.
      EXPECT_EQ(n.u, expected.UV.u);
      EXPECT_EQ(n.v, expected.UV.v);
      EXPECT_EQ(n.start, expected.Start);
      // On the plane x = u, y = v, z = 0, the curve is the circle about the centre.
      EXPECT_EQ(n.x, n.u);
      EXPECT_EQ(n.y, n.v);
      EXPECT_EQ(n.z, 0);
      // The centre is the surface point at u = 0.2, v = -0.1, so the distance uses u - 0.2 and v +
      // 0.1, and it must be the radius 0.5.
      EXPECT_NEAR(std::hypot(n.u - 0.2, n.v + 0.1), 0.5, 1e-7);
    }
    // The next view must write the table again. If the old one stayed, a run that wrote none would
    // be compared with the nodes of the view before and pass.
    QFile::remove(OutPath("nodes.csv"));
  }
}

// The plane's critical radii from its point (0.2, -0.1), known exactly: the
// centre, the feet of the perpendiculars on the four edges and the four
// corners, in ascending order of the distance. --critical prints them, and
// the export writes the same table.
TEST_F(Export, CriticalRadiiOfThePlaneArePrintedAndExported) {
  WriteSurfaceFile(PathOf("plane.oRb"), PlaneTexts);
  const TRun run = RunOrbicut({"--critical", PathOf("plane.oRb")});
  ASSERT_EQ(run.ExitCode, ExitDrawn) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();

  // The square runs from -1 to 1 both ways, so the edges are 1 - 0.2 = 0.8, 0.9, 1.1 and 1.2 away.
  // The corners follow at about 1.204, 1.360, 1.5 and 1.628. The nearest corner is only just
  // beyond the last edge, so the rows also test the sorting. Keep them in ascending order, as they
  // are compared by position.
  const struct {
    const char* kind;
    double u, v, radius;
  } expected[] = {
      {"minimum", 0.2, -0.1, 0},
      {"edge minimum", 1, -0.1, 0.8},
      {"edge minimum", 0.2, -1, 0.9},
      {"edge minimum", 0.2, 1, 1.1},
      {"edge minimum", -1, -0.1, 1.2},
      {"corner", 1, -1, std::hypot(0.8, 0.9)},
      {"corner", 1, 1, std::hypot(0.8, 1.1)},
      {"corner", -1, -1, std::hypot(1.2, 0.9)},
      {"corner", -1, 1, std::hypot(1.2, 1.1)},
  };
  const QStringList lines = run.Out.split('\n', Qt::SkipEmptyParts);
  // Nine rows, the header before them and the closing line after them make 11 lines. ASSERT
  // protects the indexing below.
  ASSERT_EQ(lines.size(), 2 + static_cast<qsizetype>(std::size(expected))) << run.Out.toStdString();
  EXPECT_EQ(lines[0], "kind,u,v,x,y,z,radius");
  // The closing line states that the list is complete; the test requires it, as a list without it
  // could lack a radius and still look right.
  EXPECT_EQ(lines.last(), "# certified complete");
  for (std::size_t k = 0; k < std::size(expected); ++k) {
    const QStringList fields = lines[k + 1].split(',');
    ASSERT_EQ(fields.size(), 7) << lines[k + 1].toStdString();
    EXPECT_EQ(fields[0], expected[k].kind) << k;
    double numbers[6];
    for (int i = 0; i < 6; ++i) {
      // Field 0 is the kind, so the six numbers u, v, x, y, z and radius start at field 1. They
      // obey the same 17-digit rule as nodes.csv.
      numbers[i] = fields[i + 1].toDouble();
      EXPECT_EQ(fields[i + 1], QString::number(numbers[i], 'g', 17)) << lines[k + 1].toStdString();
    }
    // The position is the result of a calculation and may be off by rounding, so it has a
    // tolerance. The point's x and y are compared exactly with the u and v printed beside them,
    // because on this plane they are the same values.
    EXPECT_NEAR(numbers[0], expected[k].u, 1e-12) << k;
    EXPECT_NEAR(numbers[1], expected[k].v, 1e-12) << k;
    EXPECT_EQ(numbers[2], numbers[0]);  // x = u
    EXPECT_EQ(numbers[3], numbers[1]);  // y = v
    EXPECT_EQ(numbers[4], 0);
    EXPECT_NEAR(numbers[5], expected[k].radius, 1e-12) << k;
  }

  const TRun exported = RunOrbicut({"--export", Dir.filePath("out"), PathOf("plane.oRb")});
  ASSERT_EQ(exported.ExitCode, ExitDrawn) << exported.Err.toStdString();
  QFile table(OutPath("critical.csv"));
  ASSERT_TRUE(table.open(QIODevice::ReadOnly));
  // Compares the complete text, so the printed list and the exported table cannot drift apart in
  // digits, order or closing line.
  EXPECT_EQ(QString::fromUtf8(table.readAll()), run.Out);

  // A file that cannot be opened gives the refusal code and leaves standard output empty, without
  // even the header, so the output cannot be taken for an empty list.
  const TRun refused = RunOrbicut({"--critical", PathOf("absent.oRb")});
  EXPECT_EQ(refused.ExitCode, ExitRefused);
  EXPECT_TRUE(refused.Err.contains("Cannot open file")) << refused.Err.toStdString();
  EXPECT_TRUE(refused.Out.isEmpty());
}

TEST_F(Export, RefusedFilesAndDefinitionsFailWithTheirMessage) {
  QStringList unbalanced = PlaneTexts;
  // The file itself is well formed here; it is the formula for x that must be refused, with a
  // message about the parentheses.
  unbalanced[0] = "(u+v";
  WriteSurfaceFile(PathOf("unbalanced.oRb"), unbalanced);
  // One blank after the word is enough to make the signature wrong, which shows that it is
  // compared exactly. The next file has good contents and only a wrong extension.
  WriteSurfaceFile(PathOf("signature.oRb"), PlaneTexts, "OrbFile ");
  WriteSurfaceFile(PathOf("plane.txt"), PlaneTexts);
  // Built by hand because WriteSurfaceFile writes a valid count. The bad word stands on the third
  // line, which the message must name.
  QStringList badCount = QStringList{"OrbFile", "0", "many"} + PlaneTexts;
  QFile badCountFile(PathOf("count.oRb"));
  ASSERT_TRUE(badCountFile.open(QIODevice::WriteOnly));
  badCountFile.write(JoinLines(badCount));
  // Closing writes out what is still buffered; the separate program started below would otherwise
  // read an incomplete file.
  badCountFile.close();
  QFile shortFile(PathOf("short.oRb"));
  ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
  // Three head lines and a single text make four lines, where a count of 23 calls for 3 + 23 = 26.
  // Both numbers appear in the expected message.
  shortFile.write(JoinLines(QStringList{"OrbFile", "0", "23", "u"}));
  shortFile.close();

  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"unbalanced.oRb", "Check, please, the parentheses."},
      {"signature.oRb", "Bad file type"},
      {"plane.txt", "Bad file extension. Must be 'oRb'"},
      {"count.oRb", "\"count.oRb\" is not a surface file: line 3: 'many' is not a valid integer value"},
      {"short.oRb", "\"short.oRb\" is not a complete surface file: it ends after line 4 of 26"},
      {"absent.oRb", "Cannot open file"},
  };
  for (const Case& c : cases) {
    const TRun run = RunOrbicut({"--export", Dir.filePath("out"), PathOf(c.file)});
    EXPECT_EQ(run.ExitCode, ExitRefused) << c.file;
    EXPECT_TRUE(run.Err.contains(c.message)) << c.file << ": " << run.Err.toStdString();
    // All cases share the folder "out" and none may succeed, so a picture or table found there was
    // written by a refused run.
    EXPECT_FALSE(QFile::exists(OutPath("surface.png"))) << c.file;
    EXPECT_FALSE(QFile::exists(OutPath("nodes.csv"))) << c.file;
  }
}

// Surfaces that read but cannot be drawn: a single point, and one whose
// sphere centre overflows where the grid does not reach. Both the export
// and the list of critical radii fail with the message, and neither
// writes a list that would call the radii "none".
TEST_F(Export, SurfacesThatCannotBeDrawnFailWithTheirMessageInEveryCommand) {
  QStringList point = PlaneTexts;
  // With constant formulas every u and v gives the origin, so the surface has no extent to draw.
  point[0] = point[1] = point[2] = "0";
  WriteSurfaceFile(PathOf("point.oRb"), point);
  QStringList farCentre = PlaneTexts;
  // With u between -0.1 and 0.1 the base 10u stays between -1 and 1, so z is at most 1 on the
  // whole grid. The centre lies outside that range, at u = 1, where z would be 10^400, beyond the
  // largest double of about 1.8 * 10^308. Only the calculation of the centre overflows.
  farCentre[2] = "(10u)^400";
  farCentre[3] = "-0.1";
  farCentre[4] = "0.1";
  farCentre[20] = "1";
  farCentre[21] = "0";
  WriteSurfaceFile(PathOf("far-centre.oRb"), farCentre);
  // x runs to 1e24 near u = 1: a view of the whole box shows the rest of
  // the surface in less than a pixel.
  QStringList farOut = PlaneTexts;
  farOut[0] = "u + exp(exp(7u))";
  WriteSurfaceFile(PathOf("far-out.oRb"), farOut);
  struct Case {
    const char* file;
    const char* message;
  };
  // The last message names the three sides of the box: y = v runs from -1 to 1 and gives 2, and z
  // = 0 gives 0.
  const Case cases[] = {
      {"point.oRb", "The surface is a single point and cannot be drawn"},
      {"far-centre.oRb", "Floating point overflow"},
      {"far-out.oRb",
       "Nothing of the surface can be drawn: it covers no pixel of a view that shows its whole box (1e+24 x 2 x 0)"},
  };
  for (const Case& c : cases) {
    const TRun exported = RunOrbicut({"--export", Dir.filePath("out"), PathOf(c.file)});
    EXPECT_EQ(exported.ExitCode, ExitRefused) << c.file;
    // Compares the whole message apart from blanks at its ends, so a second message or an added
    // prefix fails too.
    EXPECT_EQ(exported.Err.trimmed(), c.message) << c.file;
    EXPECT_FALSE(QFile::exists(OutPath("critical.csv"))) << c.file;
    // The same file goes through the other command, which must refuse it with the same code and
    // words and print no part of a list.
    const TRun critical = RunOrbicut({"--critical", PathOf(c.file)});
    EXPECT_EQ(critical.ExitCode, ExitRefused) << c.file;
    EXPECT_EQ(critical.Err.trimmed(), c.message) << c.file;
    EXPECT_TRUE(critical.Out.isEmpty()) << c.file << ": " << critical.Out.toStdString();
  }
}

// A folder that cannot be made leaves none of the folders made on the way
// to it, and every folder that was there before.
TEST_F(Export, ARefusedFolderLeavesNoFolderBehind) {
  WriteSurfaceFile(PathOf("plane.oRb"), PlaneTexts);
  ASSERT_TRUE(QDir().mkpath(PathOf("kept")));
  // Common file systems limit a name to 255 bytes, so 300 letters cannot be created. The failure
  // comes at the last part of the path, after the folder "new" above it could already be made.
  const QString tooLong(300, QChar('a'));
  // The first path has to create "new" directly in the temporary folder; the second creates it
  // inside "kept", which existed before the run and must survive the clearing up.
  for (const QString& folder : {PathOf("new") + "/" + tooLong, PathOf("kept") + "/new/" + tooLong}) {
    const TRun run = RunOrbicut({"--export", folder, PathOf("plane.oRb")});
    EXPECT_EQ(run.ExitCode, ExitRefused);
    EXPECT_TRUE(run.Err.startsWith("Cannot create folder")) << run.Err.toStdString();
  }
  EXPECT_FALSE(QFile::exists(PathOf("new")));
  EXPECT_FALSE(QFile::exists(PathOf("kept/new")));
  EXPECT_TRUE(QFileInfo(PathOf("kept")).isDir());
}

// Counts the events that reach any widget while it lives: a widget made,
// even one thrown away again, gets its children or its polish through the
// application.
class TWidgetWatch : public QObject {
 public:
  // A filter on the application object sees the events of all objects in the main thread before
  // they are delivered, so no widget has to be known in advance. The destructor takes it off
  // again.
  TWidgetWatch() { QCoreApplication::instance()->installEventFilter(this); }
  ~TWidgetWatch() override { QCoreApplication::instance()->removeEventFilter(this); }
  bool eventFilter(QObject* watched, QEvent*) override {
    if (watched->isWidgetType()) ++WidgetEvents;
    // Returning false passes the event on, so the watch changes nothing in what it observes.
    return false;
  }
  int WidgetEvents = 0;
};

// The export, its sweep and diagram, and the critical radii draw on a
// document and its cut: not one widget is made on the way.
TEST_F(Export, CommandsRunWithoutAnyWidget) {
  WriteSurfaceFile(PathOf("plane.oRb"), PlaneTexts);
  const QString file = PathOf("plane.oRb");
  // The commands are called as functions and not through RunOrbicut, because an event filter sees
  // only the process it lives in.
  const struct {
    QStringList arguments;
    int (*run)(const TCommandLine&);
  } commands[] = {
      {{"--export", PathOf("views"), file, "--diagram", "centre-u", "-0.5", "0.5", "3"}, RunExport},
      {{"--sweep", "radius", "0.4", "0.6", "2", "--export", PathOf("film"), file}, RunExport},
      {{"--critical", file}, RunCritical},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command.arguments.join(' ').toStdString());
    // A new watch for each command starts counting at zero, and it is gone again before the next
    // one begins.
    const TWidgetWatch watch;
    EXPECT_EQ(command.run(ParseCommandLine(command.arguments)), ExitDrawn);
    EXPECT_EQ(watch.WidgetEvents, 0);
  }
  // These files prove that the commands did their work; a command that stopped early would make no
  // widgets either. The second frame is the last of the two the sweep asks for.
  EXPECT_TRUE(QFile::exists(PathOf("views/curve.svg")));
  EXPECT_TRUE(QFile::exists(PathOf("views/diagram.csv")));
  EXPECT_TRUE(QFile::exists(PathOf("film/frame-0002.png")));
}

// At start the file opens once the event loop runs; a broken one reaches the
// general error handler instead of ending the program.
TEST_F(Export, FileOpenedAtStartGoesThroughTheEventLoop) {
  // The handler is shared by the whole test program, so it is kept here and put back below. The
  // replacement collects the messages in a list, where the real one could wait for a user.
  const TErrorMessageShower savedShower = ShowErrorMessage;
  QStringList shown;
  ShowErrorMessage = [&shown](const QString& message) { shown.append(message); };

  WriteSurfaceFile(PathOf("plane.oRb"), PlaneTexts);
  TBasicSurfForm good;
  OpenFileAtStart(good, ParseCommandLine(QStringList{PathOf("plane.oRb")}));
  // Checks that the call has only scheduled the opening; the file is read when the events are
  // processed on the next line.
  EXPECT_FALSE(good.Cut.SurfaceReady);
  QCoreApplication::processEvents();
  EXPECT_TRUE(good.Cut.SurfaceReady);
  EXPECT_EQ(good.Document.File.CurrentFileName, PathOf("plane.oRb"));

  TBasicSurfForm broken;
  OpenFileAtStart(broken, ParseCommandLine(QStringList{PathOf("absent.oRb")}));
  QCoreApplication::processEvents();
  // Put back before the ASSERT, which may leave the test. The replacement refers to the local list
  // `shown` and must not outlive it.
  ShowErrorMessage = savedShower;
  // Exactly one message also shows that the good file caused none, and it makes shown[0] valid
  // below.
  ASSERT_EQ(shown.size(), 1);
  EXPECT_TRUE(shown[0].startsWith("Cannot open file")) << shown[0].toStdString();
  EXPECT_FALSE(broken.Cut.SurfaceReady);
}

}  // namespace
