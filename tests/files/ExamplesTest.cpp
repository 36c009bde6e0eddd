// The example surfaces that come with the program: each one opens through the
// command-line export, draws, and gives a curve that lies on its sphere.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>

#include "CommandLine.h"
#include "FBasicSurfForm.h"

namespace {

// The classic surfaces, and the one the window starts with.
const char* const ExampleNames[] = {
    "torus",        "sphere",      "enneper-surface", "catenoid",      "helicoid",  "moebius-strip",
    "klein-bottle", "boy-surface", "dini-surface",    "roman-surface", "cross-cap", "chebyshev-surface",
};

// Runs the program as a separate process and returns its exit code, or -1 if it crashes or takes
// over 120000 ms, two minutes. Anything on standard error fails the test, yet the exit code is
// still returned.
int RunExport(const QString& example, const QString& outDir) {
  QProcess process;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // With both variables gone the child inherits neither a chosen Qt platform nor an X display, so
  // the export has to manage without them.
  environment.remove("QT_QPA_PLATFORM");
  environment.remove("DISPLAY");
  // Static, so that one folder serves each run and lasts until the test program ends.
  static const QTemporaryDir runtimeDir;
  environment.insert("XDG_RUNTIME_DIR", runtimeDir.path());
  process.setProcessEnvironment(environment);
  process.start(ORBICUT_EXECUTABLE, {"--export", outDir, example});
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return -1;
  EXPECT_TRUE(process.readAllStandardError().isEmpty()) << example.toStdString();
  return process.exitCode();
}

struct TCsvPoint {
  double x, y, z;
  int start;
};

// The header line is skipped. The newline that ends the table leaves an empty last piece, which
// the field count drops; a malformed row is dropped too, and then shows as a wrong node count in
// the test.
std::vector<TCsvPoint> ReadCurve(const QString& fileName) {
  QFile file(fileName);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
  std::vector<TCsvPoint> points;
  const QList<QByteArray> lines = file.readAll().split('\n');
  for (const QByteArray& line : lines.mid(1)) {
    const QList<QByteArray> fields = line.split(',');
    if (fields.size() != 6) continue;
    points.push_back({fields[2].toDouble(), fields[3].toDouble(), fields[4].toDouble(), fields[5].toInt()});
  }
  return points;
}

// Pixels that differ from the background in the view's corner.
int DrawnPixels(const QImage& image) {
  const QRgb background = image.pixel(0, 0);
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) drawn += image.pixel(x, y) != background;
  return drawn;
}

TEST(Examples, EachDrawsAndGivesACurveOnItsSphere) {
  const QDir examples(ORBICUT_EXAMPLES_DIR);
  // An example added to the folder without its name in the list fails here.
  EXPECT_EQ(examples.entryList({"*.oRb"}, QDir::Files).size(), int(std::size(ExampleNames)));
  for (const char* name : ExampleNames) {
    SCOPED_TRACE(name);
    const QString example = examples.filePath(QString(name) + ".oRb");
    ASSERT_TRUE(QFile::exists(example));
    // A fresh folder for each example, so no picture or table can be left over from the one
    // before.
    QTemporaryDir out;
    ASSERT_EQ(RunExport(example, out.path()), ExitDrawn);

    const QImage surface(out.filePath("surface.png")), curve(out.filePath("curve.png"));
    // At least a tenth of a 400 by 400 picture, 16000 pixels; a picture that failed to load has no
    // pixels and counts 0.
    EXPECT_GT(DrawnPixels(surface), 400 * 400 / 10);
    EXPECT_GT(DrawnPixels(curve), 100);

    // The window draws the same file; its sphere is the one every node must
    // lie on.
    TBasicSurfForm form;
    form.OpenSurfaceFile(example);
    ASSERT_TRUE(form.Cut.SurfaceReady);
    const std::vector<TCsvPoint> points = ReadCurve(out.filePath("nodes.csv"));
    ASSERT_GE(points.size(), 20u);
    EXPECT_EQ(int(points.size()), form.Cut.NodeCount());
    EXPECT_EQ(points.front().start, 1);
    for (const TCsvPoint& p : points) {
      const double distance =
          std::hypot(p.x - form.Cut.Sphere.Centre.x, p.y - form.Cut.Sphere.Centre.y, p.z - form.Cut.Sphere.Centre.z);
      // The tolerance grows with the sphere: a radius of 2 allows 2e-6. The first node off it ends
      // the whole test, later examples included.
      ASSERT_NEAR(distance, form.Cut.Sphere.Radius, 1e-6 * form.Cut.Sphere.Radius);
    }
  }
}

}  // namespace
