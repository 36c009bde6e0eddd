// The File menu's "Export Film...": the command line's sweep, asked in a
// small dialog, into a folder the user chooses, with a progress bar that can
// be cancelled. The window shows every frame as it is taken, and goes back
// to the radius or parameter it showed before.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>
#include <QStatusBar>
#include <cmath>
#include <exception>

#include "DialogSeams.h"
#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "FilmDialog.h"
#include "FilmEncoder.h"
#include "FilmFolder.h"
#include "FilmSweep.h"

namespace {

const char* const FilmCaption = "Export Film";
const char* const FrameProgressText = "Frame %1 of %2";
const char* const FilmProgressText = "Making film.mp4";
const char* const CancelText = "Cancel";
const char* const FilmWrittenMessage = "Wrote %1 frames and film.mp4 into %2";
const char* const FramesWrittenMessage = "Wrote %1 frames into %2; %3";
const char* const FilmStoppedMessage = "Wrote %1 frames into %2; film.mp4 was cancelled";
const char* const FramesStoppedMessage = "Cancelled after %1 of %2 frames; they stay in %3";
const char* const OldFilmQuestion =
    "%1 holds %2 files of an earlier film. Remove them, so that the folder holds the new film alone?";

// The radius offered at first ends with a sphere that holds the whole box
// of the surface, rounded up to this many decimals.
constexpr double RadiusRounding = 100;

// The radius or parameter a sweep takes away, and what its field said, to
// be given back when the film is done.
class TSweptValue {
 public:
  TSweptValue(TBasicSurfForm& form, TSweepSubject subject)
      : Form(form), Subject(subject), Tag(FieldTag(subject)), Value(ValueOf(form, subject)),
        FieldText(form.EditWithTag(Tag)->text()), DefinitionText(form.Document.EditFStrings[Tag]),
        Modified(form.EditWithTag(Tag)->isModified()), FileState(form.Document.File) {}

  // Taken back as the sweep took it, so the views show it again, unless a
  // failed step left no surface drawn. The definition is the one the film
  // started from, so it is as saved as it was then.
  void Restore() {
    if (Form.Cut.SurfaceReady) TakeSweepStep(Form, Subject, Value);
    QLineEdit* field = Form.EditWithTag(Tag);
    field->setText(FieldText);
    field->setModified(Modified);
    Form.Document.EditFStrings[Tag] = DefinitionText;
    Form.Document.File = FileState;
  }

 private:
  static int FieldTag(TSweepSubject subject) {
    if (subject == TSweepSubject::Radius) return TBasicSurfForm::TagRadius;
    return TBasicSurfForm::ParamMinTag(SweepParameter(subject)) + 1;
  }
  static double ValueOf(const TBasicSurfForm& form, TSweepSubject subject) {
    if (subject == TSweepSubject::Radius) return form.Cut.Sphere.Radius;
    return form.Document.Surface.ParamValue[SweepParameter(subject)];
  }

  TBasicSurfForm& Form;
  TSweepSubject Subject;
  int Tag;
  double Value;
  QString FieldText, DefinitionText;
  bool Modified;
  TFileState FileState;
};

QString FilmReport(const TSweepOutcome& frames, const TFilmOutcome& film, const QString& folder) {
  switch (film.Result) {
    case TFilmResult::Made:
      return QString(FilmWrittenMessage).arg(frames.FramesWritten).arg(folder);
    case TFilmResult::Stopped:
      return QString(FilmStoppedMessage).arg(frames.FramesWritten).arg(folder);
    case TFilmResult::EncoderMissing:
    case TFilmResult::Failed:
      break;
  }
  return QString(FramesWrittenMessage).arg(frames.FramesWritten).arg(folder, film.Message);
}

}  // namespace

// Asks before removing; true when the folder holds no earlier film (any
// more).
bool TBasicSurfForm::AgreeToRemoveOldFilm(const QString& folder) {
  const QStringList old = OldFilmFiles(folder);
  if (old.isEmpty()) return true;
  QMessageBox question(QMessageBox::Question, FilmCaption,
                       QString(OldFilmQuestion).arg(QDir::toNativeSeparators(folder)).arg(old.size()),
                       QMessageBox::Yes | QMessageBox::Cancel, this);
  if (RunModalDialog(question) != QMessageBox::Yes) return false;
  RemoveOldFilm(folder);
  return true;
}

void TBasicSurfForm::ConnectFilmCommand() {
  ExportFilm1 = AddDrawnSurfaceCommand("Export Film...", &TBasicSurfForm::OnExportFilm);
}

// The frames of an earlier film in the folder go first, when the user
// agrees; without that nothing is written. The new frames stay whatever
// happens; a frame that cannot be written reaches the general error handler,
// after the window has gone back to the value it showed.
void TBasicSurfForm::OnExportFilm() {
  if (Document.File.PrintingNow || !Cut.SurfaceReady) return;
  std::vector<TSweepSubject> subjects = {TSweepSubject::Radius};
  for (int i = 0; i < 4; ++i)
    if (Document.Surface.ParamUsed[i]) subjects.push_back(ParameterSubject(i));
  const auto rangeTexts = [this](TSweepSubject subject) -> std::pair<QString, QString> {
    if (subject == TSweepSubject::Radius) {
      const double holdsBox = Distance(Cut.Sphere.Centre, Cut.Renderer->BoxCentre) + Cut.Renderer->BoxDiagonal / 2;
      return {"0", QString::number(std::ceil(holdsBox * RadiusRounding) / RadiusRounding)};
    }
    const int minTag = ParamMinTag(SweepParameter(subject));
    return {Document.EditFStrings[minTag], Document.EditFStrings[minTag + 2]};
  };
  TFilmDialog dialog(this, subjects, rangeTexts, [this](const TSweep& sweep) { return SweepFault(Document, sweep); });
  if (RunModalDialog(dialog) != QDialog::Accepted) return;
  const std::optional<QString> folder = ChooseFolder(this, FilmCaption);
  if (!folder) return;
  const QString shownFolder = QDir::toNativeSeparators(*folder);
  if (!QDir(*folder).mkpath(".")) throw SurfaceFileError(("Cannot create folder \"" + shownFolder + "\"").toStdString());
  if (!AgreeToRemoveOldFilm(*folder)) return;

  QProgressDialog progress(QString(FrameProgressText).arg(0).arg(dialog.Sweep().Frames), CancelText, 0,
                           dialog.Sweep().Frames, this);
  progress.setWindowTitle(FilmCaption);
  progress.setWindowModality(Qt::ApplicationModal);
  progress.setMinimumDuration(0);
  progress.setAutoReset(false);
  progress.setAutoClose(false);
  progress.show();
  const auto goOn = [&progress] {
    QCoreApplication::processEvents();
    return !progress.wasCanceled();
  };

  TSweptValue swept(*this, dialog.Sweep().Subject);
  TSweepOutcome frames;
  try {
    frames = WriteSweepFrames(WindowSweep(*this), dialog.Sweep(), *folder, [&](int written, int total) {
      progress.setMaximum(total);
      progress.setValue(written);
      progress.setLabelText(QString(FrameProgressText).arg(written).arg(total));
      return goOn();
    });
  } catch (const std::exception&) {
    swept.Restore();
    throw;
  }
  swept.Restore();
  if (!frames.Failure.isEmpty()) {
    Inform(StepFailureReport(frames, shownFolder));
    return;
  }
  if (frames.Stopped) {
    InfoBar->showMessage(
        QString(FramesStoppedMessage).arg(frames.FramesWritten).arg(frames.FramesPlanned).arg(shownFolder));
    return;
  }

  progress.setLabelText(FilmProgressText);
  progress.setRange(0, 0);
  const TFilmOutcome film = MakeFilm(*folder, frames.FramesWritten, goOn);
  const QString report = FilmReport(frames, film, shownFolder);
  if (film.Message.isEmpty()) {
    InfoBar->showMessage(report);
  } else {
    Inform(report);
  }
}
