// Every modal dialog the program shows goes through one of these function
// objects. They start out showing the real Qt dialog; tests replace them to
// answer without a human.
#pragma once

#include <QString>
#include <functional>
#include <optional>

class QDialog;
class QPrinter;
class QWidget;

struct TFileDialogRequest {
  QString Caption;
  QString InitialName;       // text of the file-name box
  QString DefaultExtension;  // without the dot
  QString Filters;           // "Description (*.ext);;..."
};

// The chosen file name, or nothing when the user cancelled.
using TFileNameChooser =
    std::function<std::optional<QString>(QWidget* parent, const TFileDialogRequest& request)>;
extern TFileNameChooser ChooseOpenFileName;
extern TFileNameChooser ChooseSaveFileName;

// The chosen folder, or nothing when the user cancelled. The dialog can make
// a new folder, and makes one typed that does not exist yet.
using TFolderChooser = std::function<std::optional<QString>(QWidget* parent, const QString& caption)>;
extern TFolderChooser ChooseFolder;

// Runs the print dialog on printer; false when the user cancelled.
using TPrintDialogRunner = std::function<bool(QWidget* parent, QPrinter& printer)>;
extern TPrintDialogRunner RunPrintDialog;

// Shows dialog modally and gives its result when it has closed.
using TModalDialogRunner = std::function<int(QDialog& dialog)>;
extern TModalDialogRunner RunModalDialog;

// Shows the message of a failure that no command handled.
using TErrorMessageShower = std::function<void(const QString& message)>;
extern TErrorMessageShower ShowErrorMessage;
