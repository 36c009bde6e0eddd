// The File menu's Open, Save and Save As of the main window: the window's
// side of the surface file, whose reading and writing live in SurfaceFile.
#include <QAction>
#include <QFileInfo>
#include <QTimer>
#include <QLineEdit>
#include <QValidator>
#include <limits>

#include "Beep.h"
#include "CommandLine.h"
#include "DialogSeams.h"
#include "FBasicSurfForm.h"
#include "ProgramWindows.h"
#include "ResStrings.h"
#include "SurfaceFile.h"

namespace {

// Every field text is one line of the surface file, and the format has no
// escape: a pasted line break (or NUL, which ends the text when read) would
// shift every later text of the saved file. Such characters become blanks.
class TOneLineValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int&) const override {
    for (QChar& c : input)
      if (c == QChar('\r') || c == QChar('\n') || c == QChar('\0')) c = QChar(' ');
    return Acceptable;
  }
};

// A file line may be as long as a text can be: a field that cut it would
// have a later save write another formula than the file held.
constexpr int LongestFieldText = std::numeric_limits<int>::max();

}  // namespace

void TBasicSurfForm::ConnectFileCommands() {
  connect(Open1, &QAction::triggered, this, [this] { OnOpen(); });
  connect(Save1, &QAction::triggered, this, [this] { OnSave(); });
  connect(SaveAs1, &QAction::triggered, this, [this] { OnSaveAs(); });
  for (int tag = 1; tag <= FieldCount; ++tag) {
    QLineEdit* field = EditWithTag(tag);
    field->setValidator(new TOneLineValidator(field));
    field->setMaxLength(LongestFieldText);
  }
}

void TBasicSurfForm::FillEditFields(int kind) {
  if (kind != 0) return;
  for (int tag = 1; tag <= FieldCount; ++tag) EditWithTag(tag)->setText(Document.EditFStrings[tag]);
}

void TBasicSurfForm::OnOpen() {
  if (Document.File.PrintingNow || !MayDiscardWork()) return;
  const TFileDialogRequest request{"Open", ResStrings::sBrowseToOpen, SurfaceExtension, SurfaceFileFilters};
  const std::optional<QString> fileName = ChooseOpenFileName(this, request);
  if (fileName) OpenAndRemember(*fileName);
}

bool TBasicSurfForm::OpenSurfaceFile(const QString& fileName) {
  if (const std::optional<QString> refusal = Document.Open(fileName)) {
    Inform(*refusal);
    return false;
  }
  ShowFileInCaption();
  FillEditFields(0);
  OnDrawIt();
  Document.File.DataSaved = true;
  RememberSavedTexts();
  return true;
}

// A file always holds what the fields show, and a definition that reads:
// typing since the last Draw is drawn first, and nothing is written when
// that reading fails (its message stays in the status line).
bool TBasicSurfForm::ReadFieldsBeforeSaving() {
  if (Document.File.FieldsTyped || !Document.File.FormRead) OnDrawIt();
  return Document.File.FormRead && !Document.File.FieldsTyped;
}

void TBasicSurfForm::OnSave() {
  // An untitled definition, such as an example's, has no file that holds it.
  const bool inItsFile = Document.File.DataSaved && !Document.File.FieldsTyped && !Document.File.CurrentFileName.isEmpty();
  if (Document.File.PrintingNow || inItsFile || !ReadFieldsBeforeSaving()) return;
  if (Document.File.CurrentFileName.isEmpty()) {
    OnSaveAs();
    return;
  }
  WriteSurfaceFile(Document.File.CurrentFileName);
}

// The program writes no surface file that it would refuse to open: the
// dialog comes back with the name typed and the refusal in its caption, so
// that only the extension needs to be typed again.
void TBasicSurfForm::OnSaveAs() {
  if (Document.File.PrintingNow || !ReadFieldsBeforeSaving()) return;
  TFileDialogRequest request{"Save", QString(), SurfaceExtension, SurfaceFileFilters};
  std::optional<QString> fileName;
  while ((fileName = ChooseSaveFileName(this, request)) && !HasSurfaceExtension(*fileName)) {
    Beep();
    request.Caption = QString("Save: %1").arg(ResStrings::sBadFileExtension);
    request.InitialName = *fileName;
  }
  if (fileName) WriteSurfaceFile(QFileInfo(*fileName).absoluteFilePath());
}

// The file name, the caption and the recent files change only once the
// file is written.
void TBasicSurfForm::WriteSurfaceFile(const QString& fileName) {
  Document.Save(fileName);
  RememberSavedTexts();
  ClearMessage();
  ShowFileInCaption();
  RememberFile(Document.File.CurrentFileName);
}

// "[*]" is where the window shows that there is unsaved work.
void TBasicSurfForm::ShowFileInCaption() {
  setWindowTitle((Document.File.CurrentFileName.isEmpty() ? QString(ResStrings::sProgramName)
                                                 : SavedFileCaption(Document.File.CurrentFileName)) +
                 "[*]");
  setWindowModified(Document.HasUnsavedWork());
}

void OpenFileAtStart(TBasicSurfForm& form, const TCommandLine& commandLine) {
  if (commandLine.FileName.isEmpty()) return;
  const QString fileName = commandLine.FileName;
  QTimer::singleShot(0, &form, [&form, fileName] { form.OpenAndRemember(fileName); });
}
