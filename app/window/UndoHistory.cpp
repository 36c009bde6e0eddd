// Undo and Redo of the definition: Edit's "Undo" and "Redo" put the field
// texts of the step before or after back into the fields and draw them. The
// work is unsaved unless the texts are those last opened or saved.
#include "UndoHistory.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>

#include "EventHook.h"
#include "FBasicSurfForm.h"

void TUndoHistory::Take(const TFieldTexts& texts) {
  if (!Steps.empty() && Steps[At] == texts) return;
  if (!Steps.empty()) Steps.resize(At + 1);
  Steps.push_back(texts);
  At = Steps.size() - 1;
}

void TBasicSurfForm::ConnectUndo(QMenu* edit) {
  QAction* first = edit->actions().value(0);
  Undo1 = new QAction("Undo", this);
  Undo1->setShortcut(QKeySequence::Undo);
  Redo1 = new QAction("Redo", this);
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo});
  edit->insertActions(first, {Undo1, Redo1});
  edit->insertSeparator(first);
  connect(Undo1, &QAction::triggered, this, [this] {
    if (History.CanUndo()) ShowStep(History.Undo());
  });
  connect(Redo1, &QAction::triggered, this, [this] {
    if (History.CanRedo()) ShowStep(History.Redo());
  });
  connect(edit, &QMenu::aboutToShow, this, [this] {
    Undo1->setEnabled(History.CanUndo());
    Redo1->setEnabled(History.CanRedo());
  });
  // The keys undo the definition, not the typing of the field in focus.
  for (int tag = 1; tag <= FieldCount; ++tag) {
    new TEventHook(EditWithTag(tag), [](QEvent* event) {
      if (event->type() != QEvent::ShortcutOverride) return false;
      const auto* key = static_cast<QKeyEvent*>(event);
      return key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
             key->keyCombination() == QKeyCombination(Qt::CTRL | Qt::SHIFT, Qt::Key_Z);
    });
  }
}

void TBasicSurfForm::TakeUndoStep() {
  TFieldTexts texts;
  for (int tag = 1; tag <= FieldCount; ++tag) texts[tag] = Document.EditFStrings[tag];
  History.Take(texts);
}

// The texts of the file opened or saved last: undoing back to them is no
// unsaved work.
void TBasicSurfForm::RememberSavedTexts() { SavedTexts = Document.EditFStrings; }

void TBasicSurfForm::ShowStep(const TFieldTexts& texts) {
  EndGestures();
  for (int tag = 1; tag <= FieldCount; ++tag) EditWithTag(tag)->setText(texts[tag]);
  OnDrawIt();
  if (Document.File.FormRead && SavedTexts == Document.EditFStrings) Document.File.DataSaved = true;
}
