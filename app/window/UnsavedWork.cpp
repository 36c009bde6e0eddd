// Unsaved work is never dropped without a question: Quit, the window's close
// box, Open, Recent Files and Examples first ask "Do you want to save these
// data?" whenever the definition would be lost. Yes saves and goes on only
// once the save has succeeded, No goes on without saving, and Cancel (or
// Escape, or the dialog's close box) leaves everything as it was.
#include <QCloseEvent>
#include <QLineEdit>

#include "DialogSeams.h"
#include "FBasicSurfForm.h"
#include "FYesNotCancel.h"

// Typing, pasting and undoing in a field count; the program's own writes
// into a field do not.
void TBasicSurfForm::ConnectUnsavedWork() {
  for (int tag = 1; tag <= FieldCount; ++tag)
    connect(EditWithTag(tag), &QLineEdit::textEdited, this, [this] { Document.File.FieldsTyped = true; });
}

bool TBasicSurfForm::MayDiscardWork() {
  if (!Document.HasUnsavedWork()) return true;
  TYesNotCancel question(this);
  switch (RunModalDialog(question)) {
    case TYesNotCancel::Yes:
      OnSave();
      return !Document.HasUnsavedWork();
    case TYesNotCancel::No:
      return true;
    default:
      return false;
  }
}

// A close that a print command is in the middle of, or that the user called
// off, leaves the window open. The close stays refused until the question is
// answered, so a save that fails with an error keeps the window too.
void TBasicSurfForm::closeEvent(QCloseEvent* event) {
  event->ignore();
  if (!Document.File.PrintingNow && MayDiscardWork()) event->accept();
}
