// Films of the cut: the plan of the frames, the command line's sweep held
// against single exports and against an edge cursor's drag, its film read
// back by ffprobe, its refusals and ffmpeg's absence or failure, and the
// window's "Export Film..." with its dialog and its cancel button.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "CommandLine.h"
#include "CriticalRadii.h"
#include "CursorTrack.h"
#include "DialogSeams.h"
#include "CriticalRadii.h"
#include "FBasicSurfForm.h"
#include "FilmCaption.h"
#include "FilmDialog.h"
#include "FilmSweep.h"
#include "OrbicutProcess.h"
#include "PaintBox.h"
#include "SurfaceFile.h"
#include "ViewExport.h"
#include "PixelCount.h"

namespace {

const QString TorusFile = QDir(ORBICUT_EXAMPLES_DIR).filePath("torus.oRb");
constexpr int TagRadius = TBasicSurfForm::TagRadius;

QByteArray ReadBytes(const QString& fileName) {
  QFile file(fileName);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The torus example with another radius.
QString TorusWithRadius(const QString& folder, const QString& radius) {
  QStringList lines = ReadTextFile(TorusFile);
  lines.last() = radius;
  const QString fileName = QDir(folder).filePath("torus-" + radius + ".oRb");
  WriteTextFile(fileName, lines);
  return fileName;
}

// The frame's two views where the film puts them: the surface view on the
// left, centred in the height of the curve view on the right.
QImage SurfaceOfFrame(const QImage& frame) { return frame.copy(0, 46, 400, 400); }
QImage CurveOfFrame(const QImage& frame) { return frame.copy(400, 0, 492, 492); }

// How wide the written part of a caption strip is: from its first column
// with a pixel unlike the strip's corner to its last.
int InkWidth(const QImage& strip) {
  const QRgb ground = strip.pixel(0, 0);
  int first = strip.width(), last = -1;
  for (int y = 0; y < strip.height(); ++y)
    for (int x = 0; x < strip.width(); ++x)
      if (strip.pixel(x, y) != ground) {
        first = std::min(first, x);
        last = std::max(last, x);
      }
  return last - first + 1;
}

// The number of frames of a film, as ffprobe counts them.
int FilmFrames(const QString& film) {
  QProcess probe;
  probe.start("ffprobe", {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                          "stream=nb_read_frames", "-of", "csv=p=0", film});
  if (!probe.waitForFinished(60000)) return -1;
  bool number = false;
  const int frames = probe.readAllStandardOutput().trimmed().toInt(&number);
  return number ? frames : -1;
}

TEST(SweepFramePlan, EvenStepsInTheSweepsOrderWithExtraValuesAtTheirPlaces) {
  struct Case {
    const char* what;
    double from, to;
    int frames;
    std::vector<double> extra, expected;
  };
  const Case cases[] = {
      {"rising", 0, 1, 5, {}, {0, 0.25, 0.5, 0.75, 1}},
      {"falling", 1, 0, 3, {}, {1, 0.5, 0}},
      {"one frame", 2, 3, 1, {}, {2}},
      {"extra values inside, on a step, outside", 0, 1, 3, {0.3, 0.5, 2, -1, 1}, {0, 0.3, 0.5, 1}},
      {"extra values of a falling sweep", 1, 0, 3, {0.7, 0.2}, {1, 0.7, 0.5, 0.2, 0}},
      {"extra values of one frame", 2, 3, 1, {2.5}, {2, 2.5}},
  };
  for (const Case& c : cases) EXPECT_EQ(SweepFramePlan(c.from, c.to, c.frames, c.extra), c.expected) << c.what;

  // The ends are the values asked for, whatever the rounding of the steps.
  const std::vector<double> tenths = SweepFramePlan(0.1, 0.7, 7, {});
  ASSERT_EQ(tenths.size(), 7u);
  EXPECT_EQ(tenths.front(), 0.1);
  EXPECT_EQ(tenths.back(), 0.7);
}

class FilmFolder : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Dir.isValid()); }
  QString PathOf(const QString& name) const { return Dir.filePath(name); }
  QTemporaryDir Dir;
};

// The critical radii of the torus example, as the command line prints them.
std::vector<double> TorusCriticalRadii() {
  const TRun run = RunOrbicut({"--critical", TorusFile});
  EXPECT_EQ(run.ExitCode, ExitDrawn) << run.Err.toStdString();
  std::vector<double> radii;
  for (const QString& line : run.Out.split('\n', Qt::SkipEmptyParts).mid(1))
    if (!line.startsWith('#')) radii.push_back(line.split(',').last().toDouble());
  return radii;
}

// Each frame shows what an export of the file with the frame's radius shows;
// the sweep shows its five even steps and, at its place, the torus's
// critical radius between them that is no step: the square root of 2, where
// the sphere touches the inner equator (u, v) = (0, pi) on the edge of the
// parameter square (the critical radius 2 is a step already). The folder's
// name holds a space and a % that ffmpeg must not read as a frame number,
// and the frames an earlier, longer sweep left there are gone. Under each
// frame its caption: the radius, and at a critical radius its kind, which
// makes the caption longer.
TEST_F(FilmFolder, RadiusSweepMatchesSingleExportsShowsTheCriticalRadiusAndMakesTheFilm) {
  ASSERT_FALSE(QStandardPaths::findExecutable("ffprobe").isEmpty()) << "setup.sh installs ffmpeg";
  const std::vector<double> critical = TorusCriticalRadii();
  const auto criticalRoot2 =
      std::ranges::find_if(critical, [](double r) { return std::fabs(r - std::sqrt(2.0)) < 1e-12; });
  ASSERT_NE(criticalRoot2, critical.end());
  ASSERT_NE(std::ranges::find(critical, 2.0), critical.end());

  const QString out = PathOf("film 100%d");
  ASSERT_TRUE(QDir().mkpath(out));
  QImage staleFrame(892, 492, QImage::Format_RGB32);
  staleFrame.fill(Qt::black);
  for (const char* stale : {"frame-0007.png", "frame-0008.png"})
    ASSERT_TRUE(staleFrame.save(QDir(out).filePath(stale)));

  const TRun sweep = RunOrbicut({"--sweep", "radius", "0.5", "2.5", "5", "--export", out, TorusFile});
  ASSERT_EQ(sweep.ExitCode, ExitDrawn) << sweep.Err.toStdString();
  EXPECT_TRUE(sweep.Err.isEmpty()) << sweep.Err.toStdString();
  EXPECT_FALSE(QFile::exists(QDir(out).filePath("surface.png"))) << "a sweep writes frames only";

  // The critical radius's text reads back as exactly the radius listed.
  const QString root2 = QString::number(*criticalRoot2, 'g', 17);
  ASSERT_EQ(EvaluateFieldText(root2), *criticalRoot2);
  const QString radii[] = {"0.5", "1", root2, "1.5", "2", "2.5"};
  std::vector<QImage> strips;
  for (int k = 0; k < 6; ++k) {
    const QString single = PathOf("single-" + radii[k]);
    const TRun run = RunOrbicut({"--export", single, TorusWithRadius(Dir.path(), radii[k])});
    ASSERT_EQ(run.ExitCode, ExitDrawn) << run.Err.toStdString();
    const QImage frame(QDir(out).filePath(FrameFileName(k + 1, 6)));
    ASSERT_EQ(frame.size(), QSize(892, 492 + CaptionStripHeight)) << radii[k].toStdString();
    EXPECT_EQ(DifferentPixels(CurveOfFrame(frame), QImage(single + "/curve.png")), 0) << radii[k].toStdString();
    EXPECT_EQ(DifferentPixels(SurfaceOfFrame(frame), QImage(single + "/surface.png")), 0) << radii[k].toStdString();
    strips.push_back(frame.copy(0, 492, 892, CaptionStripHeight));
  }
  EXPECT_GT(DifferentPixels(strips[0], strips[1]), 0) << "0.5 and 1 are captioned alike";
  EXPECT_GT(InkWidth(strips[2]), InkWidth(strips[1]) * 3 / 2) << "the square root of 2 names no kind";
  EXPECT_GT(InkWidth(strips[4]), InkWidth(strips[3]) * 3 / 2) << "2 names no kind";
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
            (QStringList{"film.mp4", "frame-0001.png", "frame-0002.png", "frame-0003.png", "frame-0004.png",
                         "frame-0005.png", "frame-0006.png"}));
  EXPECT_EQ(FilmFrames(QDir(out).filePath("film.mp4")), 6);
}

// The caption says the value with four decimals, and at a critical radius
// the kinds of its points, each once.
TEST(FrameCaption, NamesTheValueAndTheKindsOfACriticalRadius) {
  std::vector<TCriticalRadius> rows(3);
  rows[0].Kind = TCriticalRadiusKind::Saddle;
  rows[0].Radius = 2;
  rows[1].Kind = TCriticalRadiusKind::Saddle;
  rows[1].Radius = 2;
  rows[2].Kind = TCriticalRadiusKind::Minimum;
  rows[2].Radius = 1;
  const struct Case {
    TSweepSubject subject;
    double value;
    const char* caption;
  } cases[] = {
      {TSweepSubject::Radius, 1.95, "r = 1.9500"},       {TSweepSubject::Radius, 2, "r = 2.0000   saddle"},
      {TSweepSubject::Radius, 1, "r = 1.0000   minimum"}, {TSweepSubject::Radius, 1 + 1e-12, "r = 1.0000"},
      {TSweepSubject::P, 2, "p = 2.0000"},                {TSweepSubject::S, -0.25, "s = -0.2500"},
  };
  for (const Case& c : cases) EXPECT_EQ(FrameCaption(c.subject, c.value, rows), c.caption) << c.caption;
}

// A longer sweep, then a shorter one into the same folder: the folder holds
// the shorter film's frames alone, and a film without captions has frames
// of the views alone.
TEST_F(FilmFolder, AShorterFilmReplacesALongerOneWhole) {
  const QString out = PathOf("film");
  // Between 0.2 and 1 the radius becomes critical nowhere: the frames are the
  // even steps alone.
  const TRun longer = RunOrbicut({"--sweep", "q", "0.2", "1", "12", "--export", out, TorusFile}, PathOf("bin"));
  ASSERT_EQ(longer.ExitCode, ExitDrawn) << longer.Err.toStdString();
  ASSERT_EQ(QDir(out).entryList({"frame-*.png"}).size(), 12);
  const TRun shorter =
      RunOrbicut({"--sweep", "q", "0.2", "1", "3", "--no-caption", "--export", out, TorusFile}, PathOf("bin"));
  ASSERT_EQ(shorter.ExitCode, ExitDrawn) << shorter.Err.toStdString();
  EXPECT_EQ(QDir(out).entryList(QDir::Files, QDir::Name),
            (QStringList{"frame-0001.png", "frame-0002.png", "frame-0003.png"}));
  EXPECT_EQ(QImage(QDir(out).filePath("frame-0003.png")).size(), QSize(892, 492));
}

// The frames' plan holds every critical radius within a radius sweep, bit for
// bit.
TEST_F(FilmFolder, MomentsOfARadiusSweepAreItsCriticalRadii) {
  TBasicSurfForm form;
  form.OpenSurfaceFile(TorusFile);
  ASSERT_TRUE(form.Cut.SurfaceReady);
  const std::vector<double> critical = TorusCriticalRadii();
  EXPECT_EQ(MomentsOfSweep(form.Cut, {TSweepSubject::Radius, 0.5, 2.5, 5}), critical);
  const std::vector<double> plan = SweepFramePlan(2.5, 0.5, 5, MomentsOfSweep(form.Cut, {TSweepSubject::Radius, 2.5, 0.5, 5}));
  for (double r : critical) {
    const bool inside = r >= 0.5 && r <= 2.5;
    EXPECT_EQ(std::ranges::find(plan, r) != plan.end(), inside) << r;
  }
}

// A parameter's sweep keeps the sphere: its moments are the values where the
// sphere's radius 2 is a critical radius of the changing torus. About the
// centre (2, 0, 1), the top of the tube of radius 1, the tube's circle
// through it gives the radii |1 - q| and 1 + q, which is 2 at q = 1; each
// moment is one where the torus drawn with that q lists the radius 2.
TEST_F(FilmFolder, MomentsOfAParameterSweepAreWhereTheRadiusIsCritical) {
  TBasicSurfForm form;
  form.OpenSurfaceFile(TorusFile);
  ASSERT_TRUE(form.Cut.SurfaceReady);
  const std::vector<double> moments = MomentsOfSweep(form.Cut, {TSweepSubject::Q, 0.5, 1.5, 5});
  EXPECT_TRUE(std::ranges::is_sorted(moments));
  EXPECT_TRUE(std::ranges::any_of(moments, [](double q) { return std::fabs(q - 1) < 1e-7; }));
  EXPECT_EQ(form.Document.Surface.ParamValue[1], 1);
  for (double q : moments) {
    SCOPED_TRACE(q);
    EXPECT_TRUE(q >= 0.5 && q <= 1.5);
    form.SweepParameterTo(1, q);
    ASSERT_TRUE(form.Cut.SurfaceReady);
    const std::vector<TCriticalRadius>& rows = form.Cut.CriticalRadii->Current();
    EXPECT_TRUE(std::ranges::any_of(rows, [](const TCriticalRadius& row) { return std::fabs(row.Radius - 2) < 1e-6; }));
  }
}

// A parameter's frame is what dragging its edge cursor to that value shows:
// the camera and the sphere stay as they were.
TEST_F(FilmFolder, ParameterSweepTakesTheEdgeCursorsStep) {
  constexpr int Q = 1;
  constexpr int Position = 204;  // half way along the track
  TBasicSurfForm dragged;
  dragged.OpenSurfaceFile(TorusFile);
  ASSERT_TRUE(dragged.Cut.SurfaceReady);
  const double value = CursorTrack::ValueAt(Position, dragged.Document.Surface.ParamRange[2 * Q],
                                            dragged.Document.Surface.ParamRange[2 * Q + 1], 400);
  dragged.OnMouseDownCursor(dragged.qCursor, Qt::LeftButton, 2, 0);
  dragged.OnMouseMoveCursor(dragged.qCursor, ssLeft, 2, Position - dragged.qCursor->y());
  ASSERT_EQ(dragged.Document.Surface.ParamValue[Q], value);
  const QImage draggedFrame = FilmFrame(RepaintedViews(dragged));

  TBasicSurfForm swept;
  swept.OpenSurfaceFile(TorusFile);
  const TSweepOutcome outcome = WriteSweepFrames(WindowSweep(swept), {TSweepSubject::Q, value, value, 1, false}, Dir.path(), {});
  EXPECT_EQ(outcome.FramesWritten, 1);
  EXPECT_TRUE(outcome.Failure.isEmpty()) << outcome.Failure.toStdString();
  EXPECT_EQ(DifferentPixels(QImage(PathOf("frame-0001.png")), draggedFrame), 0);
  EXPECT_EQ(swept.qEdit->text(), dragged.qEdit->text());
  EXPECT_EQ(swept.qCursor->y(), Position);
}

// Refusals end with status 2, a message and no folder: those of the command
// line itself, and those that only the drawn file can tell.
TEST_F(FilmFolder, FaultySweepsAreRefusedWithStatusTwo) {
  struct Case {
    QStringList sweep;
    const char* message;
  };
  const Case cases[] = {
      {{"radius", "0", "1", "0"}, "--sweep needs a whole number of frames from 1 to 9999, not '0'"},
      {{"radius", "-1", "2", "5"}, "The radius of a sweep cannot be negative"},
      {{"p", "0", "2", "5"}, "The sweep of 'p' must stay between its min 1 and its max 4"},
      {{"q", "0.5", "3", "5"}, "The sweep of 'q' must stay between its min 0.2 and its max 2"},
      {{"r", "0", "1", "5"}, "The formulas do not use 'r'"},
  };
  for (const Case& c : cases) {
    const TRun run = RunOrbicut(QStringList{"--sweep"} + c.sweep + QStringList{"--export", PathOf("out"), TorusFile});
    EXPECT_EQ(run.ExitCode, ExitUsage) << c.message;
    EXPECT_TRUE(run.Err.contains(c.message)) << run.Err.toStdString();
    EXPECT_FALSE(QFile::exists(PathOf("out"))) << c.message;
  }
}

// Without ffmpeg the frames are written and the run succeeds with a message;
// when ffmpeg fails, its own words are reported and the run fails. A film
// left by an earlier sweep goes with its frames, as it does not show the new
// ones.
TEST_F(FilmFolder, MissingOrFailingFfmpegLeavesTheFramesAndSaysWhy) {
  ASSERT_TRUE(QDir().mkpath(PathOf("bin")));
  const TRun missing =
      RunOrbicut({"--sweep", "radius", "1", "2", "3", "--export", PathOf("missing"), TorusFile}, PathOf("bin"));
  EXPECT_EQ(missing.ExitCode, ExitDrawn);
  EXPECT_TRUE(missing.Err.contains("ffmpeg is not installed, so there is no film.mp4; the frames are written"))
      << missing.Err.toStdString();
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(QImage(PathOf("missing/" + FrameFileName(n, 3))).isNull()) << n;
  EXPECT_FALSE(QFile::exists(PathOf("missing/film.mp4")));

  WriteWholeFile(PathOf("bin/ffmpeg"), "#!/bin/sh\necho \"Unknown encoder 'h265x'\" >&2\nexit 1\n");
  QFile::setPermissions(PathOf("bin/ffmpeg"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(QDir().mkpath(PathOf("failing")));
  const QByteArray oldFilm("an older film");
  WriteWholeFile(PathOf("failing/film.mp4"), oldFilm);
  const TRun failing =
      RunOrbicut({"--sweep", "radius", "1", "2", "3", "--export", PathOf("failing"), TorusFile}, PathOf("bin"));
  EXPECT_EQ(failing.ExitCode, ExitRefused);
  EXPECT_TRUE(failing.Err.contains("ffmpeg could not make film.mp4: Unknown encoder 'h265x'"))
      << failing.Err.toStdString();
  EXPECT_FALSE(QImage(PathOf("failing/frame-0003.png")).isNull());
  EXPECT_FALSE(QFile::exists(PathOf("failing/film.mp4")));
}

// z = (2 - cos(40 pi u))^700 is 1 at every vertex of its grid of 20 cells
// and every sample of its box, and overflows between them: the Draw about
// (2, 0) with radius 0.01 succeeds, and a sphere reaching u = 2.025 cannot be
// traced.
QString RippleFile(const QString& folder) {
  const QString fileName = QDir(folder).filePath("ripple.oRb");
  WriteTextFile(fileName, QStringList{"OrbFile", "0", "23", "u", "v", "(2 - cos(40 pi u))^700", "0", "4", "-1", "1",
                                      "20", "-3", "1", "3", "-5", "1", "5", "-3", "1", "3", "-5", "1", "5", "2", "0",
                                      "0.01"});
  return fileName;
}

// A step that fails ends the sweep with its message and the number of frames
// written before it, which stay; the run fails.
TEST_F(FilmFolder, ASweepStepThatFailsEndsTheRunWithTheFramesBeforeIt) {
  const TRun run = RunOrbicut({"--export", PathOf("film"), RippleFile(Dir.path()), "--sweep", "radius", "0.01", "0.5", "3"});
  EXPECT_EQ(run.ExitCode, ExitRefused) << run.Err.toStdString();
  EXPECT_TRUE(run.Err.contains(QString("Floating point overflow (after 1 frames in %1)").arg(QDir::toNativeSeparators(PathOf("film")))))
      << run.Err.toStdString();
  EXPECT_FALSE(QImage(PathOf("film/frame-0001.png")).isNull());
  EXPECT_FALSE(QFile::exists(PathOf("film/frame-0002.png")));
  EXPECT_FALSE(QFile::exists(PathOf("film/film.mp4")));
}

// The window asks in one dialog, which keeps a faulty answer with its
// message; the progress dialog's cancel button stops the sweep and keeps its
// frames, and the window goes back to what it showed.
class FilmCommand : public FilmFolder {
 protected:
  void SetUp() override {
    FilmFolder::SetUp();
    Saved = {RunModalDialog, ChooseFolder};
    RunModalDialog = [this](QDialog& dialog) {
      if (auto* question = dynamic_cast<QMessageBox*>(&dialog)) {
        OldFilmQuestion = question->text();
        return int(OldFilmAnswer);
      }
      auto& film = dynamic_cast<TFilmDialog&>(dialog);
      Offered.clear();
      for (int k = 0; k < film.SubjectBox->count(); ++k) Offered.append(film.SubjectBox->itemText(k));
      Answer(film);
      return dialog.result();
    };
    ChooseFolder = [this](QWidget*, const QString&) { return std::optional<QString>(Dir.path()); };
    Form.OpenSurfaceFile(TorusFile);
    ASSERT_TRUE(Form.Cut.SurfaceReady);
  }
  void TearDown() override {
    RunModalDialog = Saved.Modal;
    ChooseFolder = Saved.Folder;
  }

  TBasicSurfForm Form;
  std::function<void(TFilmDialog&)> Answer;
  QMessageBox::StandardButton OldFilmAnswer = QMessageBox::Cancel;
  QString OldFilmQuestion;
  QStringList Offered;
  struct {
    TModalDialogRunner Modal;
    TFolderChooser Folder;
  } Saved;
};

TEST_F(FilmCommand, CancellingKeepsTheFramesWrittenAndTheWindowAsItWas) {
  const QString radiusText = Form.radiusEdit->text();
  const double radius = Form.Cut.Sphere.Radius;
  const int nodes = Form.Cut.NodeCount();
  const QImage curveView = Form.drawing2D->Surface().copy();

  QString refusal;
  Answer = [&refusal](TFilmDialog& dialog) {
    EXPECT_EQ(dialog.FromEdit->text(), "0");
    EXPECT_EQ(dialog.FramesBox->value(), 120);
    dialog.SubjectBox->setCurrentText("q");
    EXPECT_EQ(dialog.FromEdit->text(), "0.2");
    EXPECT_EQ(dialog.ToEdit->text(), "2");
    dialog.FromEdit->setText("0");
    dialog.accept();
    refusal = dialog.MessageLabel->text();
    dialog.SubjectBox->setCurrentText("radius");
    dialog.FromEdit->setText("0.5");
    dialog.ToEdit->setText("2.5");
    dialog.FramesBox->setValue(5);
    dialog.accept();
  };
  // Cancel as soon as the bar shows two frames.
  QTimer canceller;
  QObject::connect(&canceller, &QTimer::timeout, [this] {
    if (auto* progress = Form.findChild<QProgressDialog*>(); progress && progress->value() >= 2) progress->cancel();
  });
  canceller.start(0);

  emit Form.FileMenu->aboutToShow();
  ASSERT_TRUE(Form.ExportFilm1->isEnabled());
  Form.ExportFilm1->trigger();
  canceller.stop();

  EXPECT_EQ(Offered, (QStringList{"radius", "p", "q"}));
  EXPECT_EQ(refusal, "The sweep of 'q' must stay between its min 0.2 and its max 2");
  EXPECT_TRUE(QFile::exists(PathOf("frame-0001.png")));
  EXPECT_TRUE(QFile::exists(PathOf("frame-0002.png")));
  EXPECT_FALSE(QFile::exists(PathOf("frame-0003.png")));
  EXPECT_FALSE(QFile::exists(PathOf("film.mp4")));
  // The five frames asked for and the torus's critical radius, the square
  // root of 2, between them.
  EXPECT_TRUE(Form.InfoBar->currentMessage().startsWith("Cancelled after 2 of 6 frames; they stay in"))
      << Form.InfoBar->currentMessage().toStdString();
  EXPECT_EQ(Form.Cut.Sphere.Radius, radius);
  EXPECT_EQ(Form.radiusEdit->text(), radiusText);
  EXPECT_EQ(Form.Document.EditFStrings[TagRadius], radiusText);
  EXPECT_EQ(Form.Cut.NodeCount(), nodes);
  EXPECT_EQ(DifferentPixels(Form.drawing2D->Surface(), curveView), 0);
}

TEST_F(FilmCommand, AParameterFilmIsMadeAndTheParameterGoesBack) {
  const QString qText = Form.qEdit->text();
  const double q = Form.Document.Surface.ParamValue[1];
  const int cursor = Form.qCursor->y();
  // Three even steps, and a frame at every value between where the radius
  // becomes critical.
  int frames = 0;
  Answer = [&](TFilmDialog& dialog) {
    dialog.SubjectBox->setCurrentText("q");
    dialog.FramesBox->setValue(3);
    dialog.accept();
    const TSweep& sweep = dialog.Sweep();
    frames = static_cast<int>(SweepFramePlan(sweep.From, sweep.To, 3, MomentsOfSweep(Form.Cut, sweep)).size());
  };
  Form.ExportFilm1->trigger();
  EXPECT_GT(frames, 3);
  EXPECT_TRUE(Form.InfoBar->currentMessage().startsWith(QString("Wrote %1 frames and film.mp4 into").arg(frames)))
      << Form.InfoBar->currentMessage().toStdString();
  EXPECT_EQ(FilmFrames(PathOf("film.mp4")), frames);
  EXPECT_EQ(Form.Document.Surface.ParamValue[1], q);
  EXPECT_EQ(Form.qEdit->text(), qText);
  EXPECT_EQ(Form.qCursor->y(), cursor);
  EXPECT_TRUE(Form.Cut.SurfaceReady);
  EXPECT_FALSE(Form.Document.HasUnsavedWork()) << "the file opened is unchanged: quitting asks nothing";

  // Cancelling the dialog writes nothing.
  Answer = [](TFilmDialog& dialog) { dialog.reject(); };
  QFile::remove(PathOf("film.mp4"));
  Form.ExportFilm1->trigger();
  EXPECT_FALSE(QFile::exists(PathOf("film.mp4")));
  EXPECT_TRUE(OldFilmQuestion.isEmpty());

  // Into the folder of that film, a shorter one, over values where the
  // radius becomes critical nowhere: asked first, Cancel keeps the old
  // frames and writes none; Yes leaves the new film's frames alone.
  Answer = [](TFilmDialog& dialog) {
    dialog.SubjectBox->setCurrentText("q");
    dialog.FromEdit->setText("0.2");
    dialog.ToEdit->setText("1");
    dialog.FramesBox->setValue(2);
    dialog.accept();
  };
  QStringList oldFrames;
  for (int n = 1; n <= frames; ++n) oldFrames.append(FrameFileName(n, frames));
  const QByteArray firstFrame = ReadBytes(PathOf("frame-0001.png"));
  Form.ExportFilm1->trigger();
  EXPECT_TRUE(OldFilmQuestion.contains(QString("holds %1 files of an earlier film").arg(frames)))
      << OldFilmQuestion.toStdString();
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files, QDir::Name), oldFrames);
  EXPECT_EQ(ReadBytes(PathOf("frame-0001.png")), firstFrame);
  OldFilmAnswer = QMessageBox::Yes;
  Form.ExportFilm1->trigger();
  EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files, QDir::Name),
            (QStringList{"film.mp4", "frame-0001.png", "frame-0002.png"}));
}

// In the window a failed step is told with the frames written before it;
// the sphere and the curve of the step before stay, and the radius goes
// back to the one the window showed.
TEST_F(FilmCommand, AStepThatFailsIsToldWithTheFramesWrittenBeforeIt) {
  Form.OpenSurfaceFile(RippleFile(Dir.path()));
  ASSERT_TRUE(Form.Cut.SurfaceReady);
  const int nodes = Form.Cut.NodeCount();
  Answer = [](TFilmDialog& dialog) {
    dialog.FromEdit->setText("0.01");
    dialog.ToEdit->setText("0.5");
    dialog.FramesBox->setValue(3);
    dialog.accept();
  };
  Form.ExportFilm1->trigger();
  EXPECT_EQ(Form.InfoBar->currentMessage(),
            QString("Floating point overflow (after 1 frames in %1)").arg(QDir::toNativeSeparators(Dir.path())));
  EXPECT_FALSE(QImage(PathOf("frame-0001.png")).isNull());
  EXPECT_FALSE(QFile::exists(PathOf("frame-0002.png")));
  EXPECT_TRUE(Form.Cut.SurfaceReady);
  EXPECT_EQ(Form.Cut.Sphere.Radius, 0.01);
  EXPECT_EQ(Form.radiusEdit->text(), "0.01");
  EXPECT_EQ(Form.Cut.NodeCount(), nodes);
  EXPECT_FALSE(Form.Document.HasUnsavedWork());
}

}  // namespace
