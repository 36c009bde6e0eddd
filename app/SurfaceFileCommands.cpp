// The File menu's Open, Save and Save As of the main window: the window's
// side of the surface file, whose reading and writing live in SurfaceFile.
#include <QAction>
#include <QFileInfo>
#include <QLineEdit>
#include <QValidator>
#include <limits>

#include "DialogSeams.h"
#include "FBasicSurfForm.h"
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

void TBasicSurfForm::FillStringList(QStringList& list) const {
  list.clear();
  for (int index = TEditFStrings::First; index <= TEditFStrings::Last; ++index) list.append(EditFStrings[index]);
}

void TBasicSurfForm::FillEditFields(int kind) {
  if (kind != 0) return;
  for (int tag = 1; tag <= FieldCount; ++tag) EditWithTag(tag)->setText(EditFStrings[tag]);
}

void TBasicSurfForm::OnOpen() {
  if (File.PrintingNow || !MayDiscardWork()) return;
  const TFileDialogRequest request{"Open", ResStrings::sBrowseToOpen, SurfaceExtension, SurfaceFileFilters};
  const std::optional<QString> fileName = ChooseOpenFileName(this, request);
  if (fileName) OpenAndRemember(*fileName);
}

bool TBasicSurfForm::OpenSurfaceFile(const QString& fileName) {
  if (!HasSurfaceExtension(fileName)) {
    Inform(ResStrings::sBadFileExtension);
    return false;
  }
  // The whole file is checked before anything is taken from it, so a
  // refused or broken file leaves the definition and the file name as they
  // were.
  // A file of another kind holds no texts this window can take.
  const std::optional<TSurfaceFileTexts> file = ParseSurfaceLines(ReadTextFile(fileName));
  if (!file || file->Kind != 0) {
    Inform(ResStrings::sBadFileType);
    return false;
  }
  for (int text = 1; text <= file->Texts.size(); ++text) EditFStrings[text] = file->Texts[text - 1];
  File.CurrentFileName = QFileInfo(fileName).absoluteFilePath();
  ShowFileInCaption();
  FillEditFields(file->Kind);
  OnDrawIt();
  File.DataSaved = true;
  return true;
}

// A file always holds what the fields show, and a definition that reads:
// typing since the last Draw is drawn first, and nothing is written when
// that reading fails (its message stays in the status line).
bool TBasicSurfForm::ReadFieldsBeforeSaving() {
  if (File.FieldsTyped || !File.FormRead) OnDrawIt();
  return File.FormRead && !File.FieldsTyped;
}

void TBasicSurfForm::OnSave() {
  // An untitled definition, such as an example's, has no file that holds it.
  const bool inItsFile = File.DataSaved && !File.FieldsTyped && !File.CurrentFileName.isEmpty();
  if (File.PrintingNow || inItsFile || !ReadFieldsBeforeSaving()) return;
  if (File.CurrentFileName.isEmpty()) {
    OnSaveAs();
    return;
  }
  WriteSurfaceFile(File.CurrentFileName);
}

// The program writes no surface file that it would refuse to open.
void TBasicSurfForm::OnSaveAs() {
  if (File.PrintingNow || !ReadFieldsBeforeSaving()) return;
  const TFileDialogRequest request{"Save", QString(), SurfaceExtension, SurfaceFileFilters};
  const std::optional<QString> fileName = ChooseSaveFileName(this, request);
  if (!fileName) return;
  if (!HasSurfaceExtension(*fileName)) {
    Inform(ResStrings::sBadFileExtension);
    return;
  }
  WriteSurfaceFile(QFileInfo(*fileName).absoluteFilePath());
}

// The file name, the caption and the recent files change only once the
// file is written.
void TBasicSurfForm::WriteSurfaceFile(const QString& fileName) {
  QStringList lines;
  FillStringList(lines);
  WriteTextFile(fileName, lines);
  File.CurrentFileName = fileName;
  File.DataSaved = true;
  ShowFileInCaption();
  RememberFile(File.CurrentFileName);
}

void TBasicSurfForm::ShowFileInCaption() {
  setWindowTitle(File.CurrentFileName.isEmpty() ? QString(ResStrings::sProgramName)
                                                : SavedFileCaption(File.CurrentFileName));
}
