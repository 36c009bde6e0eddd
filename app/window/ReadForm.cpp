// Reading the form: the document reads the field texts, and the window
// shows the cursors of the parameters the formulas use. The first fault is the one message the user sees.
#include <QFrame>
#include <QLineEdit>

#include "Beep.h"
#include "FBasicSurfForm.h"

std::uint8_t TBasicSurfForm::ReadForm() {
  TFieldTexts fields;
  for (int tag = 1; tag <= FieldCount; ++tag) fields[tag] = EditFields[tag]->text();
  const std::optional<QString> failure = Document.Read(fields);
  EndDragsAndPicture();
  if (failure) {
    Inform(*failure);
    Beep();
    return 2;
  }
  PlaceCursors(Document.Surface.ParamUsed);
  return 1;
}

// Shows the cursors of the used parameters at their values on the track.
void TBasicSurfForm::PlaceCursors(const std::array<bool, 4>& used) {
  for (int i = 0; i < 4; ++i) {
    ParamCursors[i]->setVisible(used[i]);
    if (used[i]) PlaceCursor(i);
  }
}

void TBasicSurfForm::OnDrawCommand() {
  OnDrawIt();
  if (!Document.File.FormRead) ShowFaultyField();
}

// The compiler does not say where in a text it stopped, so the cursor goes
// to the field's end.
void TBasicSurfForm::ShowFaultyField() {
  QLineEdit* field = EditFields[Document.FaultTag];
  field->setFocus(Qt::OtherFocusReason);
  field->end(false);
}
