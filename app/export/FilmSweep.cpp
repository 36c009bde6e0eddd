#include "FilmSweep.h"

#include <QDir>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <exception>

#include "Bitmap32.h"
#include "CriticalRadii.h"
#include "CriticalRadiiDiagramExport.h"
#include "CurveView.h"
#include "FBasicSurfForm.h"
#include "SurfaceDocument.h"
#include "FilmCaption.h"
#include "FRenderSurface.h"
#include "NamedChoice.h"
#include "picker/GammaRamps.h"
#include "SurfaceFile.h"
#include "ViewExport.h"
#include "WorkerPool.h"

namespace {

const char* const SubjectNames[] = {"radius", "p", "q", "r", "s"};

constexpr int FrameNumberDigits = 4;
const char* const StepFailedMessage = "%1 (after %2 frames in %3)";
// A parameter's sweep searches its moments from at least this many samples
// of the parameter's family.
constexpr int MomentSamples = 100;

int DigitsOfFrameNumbers(int count) {
  return std::max(FrameNumberDigits, static_cast<int>(QString::number(count).size()));
}

}  // namespace

std::optional<TSweepSubject> SweepSubjectNamed(const QString& name) { return ChoiceNamed<TSweepSubject>(SubjectNames, name); }

QString SweepSubjectName(TSweepSubject subject) { return SubjectNames[static_cast<int>(subject)]; }

int SweepParameter(TSweepSubject subject) {
  return static_cast<int>(subject) - static_cast<int>(TSweepSubject::P);
}

TSweepSubject ParameterSubject(int i) { return static_cast<TSweepSubject>(static_cast<int>(TSweepSubject::P) + i); }

// Step k of n - 1 is from + (to - from) k / (n - 1), and the last one is to
// itself, whatever the rounding.
std::vector<double> SweepFramePlan(double from, double to, int frames, const std::vector<double>& extraValues) {
  std::vector<double> values;
  const int steps = frames - 1;
  for (int k = 0; k < frames; ++k) values.push_back(k == 0 ? from : k == steps ? to : from + (to - from) * k / steps);
  const double low = std::min(from, to), high = std::max(from, to);
  for (double extra : extraValues)
    if (extra >= low && extra <= high) values.push_back(extra);
  // In the sweep's own direction, a falling sweep from the top down.
  if (from <= to) {
    std::sort(values.begin(), values.end());
  } else {
    std::sort(values.begin(), values.end(), std::greater<>());
  }
  values.erase(std::unique(values.begin(), values.end()), values.end());
  return values;
}

TCutStep TakeSweepStep(TBasicSurfForm& form, TSweepSubject subject, double value) {
  if (subject == TSweepSubject::Radius) return form.SweepRadiusTo(value);
  return form.SweepParameterTo(SweepParameter(subject), value);
}

TSweepDriver WindowSweep(TBasicSurfForm& form) {
  return {form.Cut, [&form](TSweepSubject subject, double value) { return TakeSweepStep(form, subject, value); },
          [&form] { return RepaintedViews(form); }};
}

// The radius and the parameter's value go into the document's texts, as
// the window's steps write them into its fields.
TSweepDriver CutSweep(TSurfaceDocument& document, TCut& cut, TCurveView& curveView) {
  const auto step = [&document, &cut, &curveView](TSweepSubject subject, double value) {
    if (subject == TSweepSubject::Radius) {
      const TCutStep taken = cut.SetRadius(value, curveView.SphereEye);
      if (!taken.Succeeded()) return taken;
      if (taken.NewSphere) curveView.AimSphereView();
      document.WriteNumber(TSurfaceDocument::TagRadius, cut.Sphere.Radius);
      return taken;
    }
    document.SetParameterValue(SweepParameter(subject), value);
    document.ApplyParameterValues();
    return cut.RenderKeptView();
  };
  return {cut, step, [&cut, &curveView] { return DrawnViews(cut, curveView); }};
}

QString SweepFault(const TSurfaceDocument& document, const TSweep& sweep) {
  if (sweep.Subject == TSweepSubject::Radius) {
    if (sweep.From < 0 || sweep.To < 0) return "The radius of a sweep cannot be negative";
    return {};
  }
  const int i = SweepParameter(sweep.Subject);
  const QString name = SweepSubjectName(sweep.Subject);
  if (!document.Surface.ParamUsed[i]) return "The formulas do not use '" + name + "'";
  const double min = document.Surface.ParamRange[2 * i], max = document.Surface.ParamRange[2 * i + 1];
  const auto inRange = [&](double x) { return x >= min && x <= max; };
  if (!inRange(sweep.From) || !inRange(sweep.To)) {
    return QString("The sweep of '%1' must stay between its min %2 and its max %3")
        .arg(name, QString::number(min), QString::number(max));
  }
  return {};
}

QString FrameFileName(int n, int count) {
  return QString("frame-%1.png").arg(n, DigitsOfFrameNumbers(count), 10, QChar('0'));
}

QString FrameFilePattern(int count) {
  return "frame-%0" + QString::number(DigitsOfFrameNumbers(count)) + "d.png";
}

QImage FilmFrame(const TViewPictures& views) {
  const int height = std::max(views.Surface.height(), views.Curve.height());
  QImage frame(views.Surface.width() + views.Curve.width(), height, QImage::Format_RGB32);
  frame.fill(ColourOfPixel(SidePalettes[0][0]));
  QPainter painter(&frame);
  painter.drawImage(0, (height - views.Surface.height()) / 2, views.Surface);
  painter.drawImage(views.Surface.width(), (height - views.Curve.height()) / 2, views.Curve);
  return frame;
}

QString StepFailureReport(const TSweepOutcome& outcome, const QString& folder) {
  return QString(StepFailedMessage).arg(outcome.Failure).arg(outcome.FramesWritten).arg(folder);
}

// Values a film must show exactly, besides its even steps: those of a radius
// sweep are the critical radii, where the cut changes shape; those of a
// parameter's sweep, which keeps the sphere, are the values at which the
// sphere's radius becomes critical for the changing surface, where it
// crosses a curve of the diagram of the parameter's family.
std::vector<double> MomentsOfSweep(TCut& cut, const TSweep& sweep) {
  std::vector<double> moments;
  if (sweep.Subject != TSweepSubject::Radius) {
    const TDiagramSettings family{DiagramSubjectOfParameter(SweepParameter(sweep.Subject)), sweep.From, sweep.To,
                                  std::max(sweep.Frames, MomentSamples)};
    return FormRadiusCrossings(cut, family, cut.Sphere.Radius);
  }
  for (const TCriticalRadius& row : cut.CriticalRadii->Current()) moments.push_back(row.Radius);
  return moments;
}

// The steps are taken one after the other; the frames of each group of
// steps, one a thread, are then written at once, since writing a PNG image
// takes longer than a step.
TSweepOutcome WriteSweepFrames(const TSweepDriver& driver, const TSweep& sweep, const QString& folder,
                               const TSweepProgress& progress) {
  TSweepOutcome outcome;
  std::vector<double> moments;
  try {
    moments = MomentsOfSweep(driver.Cut, sweep);
  } catch (const std::exception& failure) {
    outcome.Failure = QString::fromStdString(failure.what());
    return outcome;
  }
  const std::vector<double> plan = SweepFramePlan(sweep.From, sweep.To, sweep.Frames, moments);
  // A radius sweep keeps the centre, and with it the critical radii.
  const std::vector<TCriticalRadius> critical = driver.Cut.CriticalRadii->Current();
  WorkerPool& pool = WorkerPool::OrCallerAlone(driver.Cut.Renderer->Workers);
  const QDir dir(folder);
  outcome.FramesPlanned = static_cast<int>(plan.size());
  std::vector<QImage> group;
  for (std::size_t first = 0; first < plan.size(); first += group.size()) {
    group.clear();
    for (std::size_t k = first; k < plan.size() && group.size() < pool.Threads(); ++k) {
      const TCutStep step = driver.Step(sweep.Subject, plan[k]);
      if (!step.Succeeded()) {
        outcome.Failure = QString::fromStdString(*step.Failure);
        break;
      }
      const QImage frame = FilmFrame(driver.Views());
      group.push_back(sweep.Captions ? CaptionedFrame(frame, FrameCaption(sweep.Subject, plan[k], critical)) : frame);
    }
    pool.Run(group.size(), [&](std::size_t j) {
      const int n = static_cast<int>(first + j) + 1;
      WriteWholeFile(dir.filePath(FrameFileName(n, outcome.FramesPlanned)), PngBytes(group[j]));
    });
    outcome.FramesWritten += static_cast<int>(group.size());
    if (!outcome.Failure.isEmpty()) return outcome;
    if (progress && !progress(outcome.FramesWritten, outcome.FramesPlanned)) {
      outcome.Stopped = outcome.FramesWritten < outcome.FramesPlanned;
      return outcome;
    }
  }
  return outcome;
}

// A sphere too small for the surface, or one holding an eye, shows no curve,
// as a Draw with that radius would; a radius drag would keep the last curve,
// which a film must not show at a radius where there is none.
TCutStep TBasicSurfForm::SweepRadiusTo(double radius) {
  const TCutStep step = Cut.SetRadius(radius, CurveView.SphereEye);
  if (ShowCutStep(step)) WriteNumberField(TagRadius, Cut.Sphere.Radius);
  return step;
}

// As a step of the parameter's edge cursor: the surface is rendered again
// with the camera kept and the curve traced again; the sphere stays where
// it is in space.
TCutStep TBasicSurfForm::SweepParameterTo(int i, double value) {
  SetParameterValue(i, value);
  PlaceCursor(i);
  return RenderWithKeptView();
}
