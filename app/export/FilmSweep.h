// A film of the cut: the sphere's radius or one parameter swept from one
// value to another, each value taken as the window's live path takes it
// (the radius as a radius drag sets it, a parameter as its edge cursor
// does), and each frame written as an image of the two views side by side.
#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "Cut.h"
#include "ViewExport.h"

class TBasicSurfForm;
class TCurveView;
class TSurfaceDocument;

// What a sweep changes: the radius, or parameter p, q, r or s.
enum class TSweepSubject { Radius, P, Q, R, S };

struct TSweep {
  TSweepSubject Subject = TSweepSubject::Radius;
  double From = 0, To = 0;
  int Frames = 0;
  // A strip under each frame that says its value (FilmCaption.h).
  bool Captions = true;
};

inline constexpr int MaxSweepFrames = 9999;

// The subjects by the names the command line and the dialog give them:
// "radius", "p", "q", "r", "s".
std::optional<TSweepSubject> SweepSubjectNamed(const QString& name);
QString SweepSubjectName(TSweepSubject subject);
// The index 0..3 of a parameter subject, and the subject of a parameter.
int SweepParameter(TSweepSubject subject);
TSweepSubject ParameterSubject(int i);

// The values of the frames in the order the sweep shows them: frames even
// steps from from to to (from alone for a single frame), and every extra
// value that lies between from and to merged in at its place, so that the
// film shows it exactly. A value that comes twice is shown once.
std::vector<double> SweepFramePlan(double from, double to, int frames, const std::vector<double>& extraValues);

// The values a sweep of the surface drawn in the cut shows besides its even
// steps, so that a film shows the moments where the cut changes shape: for
// a radius the critical radii, wherever they lie; for a parameter the
// values between from and to where the sphere's radius is a critical radius.
std::vector<double> MomentsOfSweep(TCut& cut, const TSweep& sweep);

// What a sweep drives: the cut its steps change, each step, and the views
// that make a frame after it.
struct TSweepDriver {
  TCut& Cut;
  // Takes the drawn surface to value of the subject, as the sweep does for
  // a frame.
  std::function<TCutStep(TSweepSubject subject, double value)> Step;
  std::function<TViewPictures()> Views;
};

// The sweep of a document and its cut without a window: a step of the
// radius as a radius drag takes it, of a parameter as its edge cursor does,
// and the views as the window would show them.
TSweepDriver CutSweep(TSurfaceDocument& document, TCut& cut, TCurveView& curveView);
// The sweep of the window's document and cut, which shows every step.
TSweepDriver WindowSweep(TBasicSurfForm& form);

// Takes the drawn surface of form to value of the subject, as the sweep
// does for a frame; a failure is shown in the status line.
TCutStep TakeSweepStep(TBasicSurfForm& form, TSweepSubject subject, double value);

// Why the sweep cannot run on the document's surface, or empty when it
// can: a negative radius, a parameter the formulas do not use, or one taken
// beyond its minimum or maximum.
QString SweepFault(const TSurfaceDocument& document, const TSweep& sweep);

// The name of frame n (1-based) among count frames: frame-0001.png, with
// more digits when there are more than 9999 frames.
QString FrameFileName(int n, int count);
// The same for ffmpeg's image sequence: frame-%04d.png.
QString FrameFilePattern(int count);

// The surface view and the curve view side by side, on the surface's
// background colour.
QImage FilmFrame(const TViewPictures& views);

// Told after each frame how many of all are written; false stops the sweep.
using TSweepProgress = std::function<bool(int written, int total)>;

struct TSweepOutcome {
  int FramesWritten = 0;
  int FramesPlanned = 0;
  bool Stopped = false;  // by the progress function
  // The message of a step whose surface could not be drawn; the sweep ends
  // there.
  QString Failure;
};

// The failure of a step with the number of frames written before it and
// where they are.
QString StepFailureReport(const TSweepOutcome& outcome, const QString& folder);

// Takes the drawn surface through the sweep's values and writes one frame
// per value into folder, which must exist, captioned unless the sweep says
// otherwise. Leaves the cut at the last value taken. A step that fails
// ends the sweep after the frames of the steps before it are written.
// Throws SurfaceFileError naming a frame that could not be
// written; the frames before it stay.
TSweepOutcome WriteSweepFrames(const TSweepDriver& driver, const TSweep& sweep, const QString& folder,
                               const TSweepProgress& progress);
