// The keys and menus people bring from other programs: Return in a field
// draws, Draw has its menu item and shortcut, the curve view's mode has a
// View menu, Save As has its shortcut, and the caption marks unsaved work.
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "FBasicSurfForm.h"

void TBasicSurfForm::ConnectKeyCommands() {
  for (int tag = 1; tag <= FieldCount; ++tag)
    connect(EditWithTag(tag), &QLineEdit::returnPressed, this, [this] { OnDrawCommand(); });

  ViewMenu = new QMenu("&View", this);
  menuBar()->insertMenu(PreferencesMenu->menuAction(), ViewMenu);
  DrawItem = ViewMenu->addAction("Draw");
  DrawItem->setShortcuts({QKeySequence(Qt::Key_F5), QKeySequence(Qt::CTRL | Qt::Key_Return)});
  connect(DrawItem, &QAction::triggered, this, [this] { OnDrawCommand(); });
  ViewMenu->addSeparator();
  // The Preferences' radio items themselves, so that both menus agree.
  for (QAction* mode : {DrawOnSphere1, DrawStereographic1, DrawOnParametersPlane1}) ViewMenu->addAction(mode);

  SaveAs1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));

  // The marker follows the work whatever changed it: it is brought up to
  // date whenever the program waits for the user.
  connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
          [this] { setWindowModified(Document.HasUnsavedWork()); });
}
