#include "DialogSeams.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace {

std::optional<QString> RunFileDialog(QWidget* parent, const TFileDialogRequest& request,
                                     QFileDialog::AcceptMode mode) {
  QFileDialog dialog(parent, request.Caption);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  dialog.setDefaultSuffix(request.DefaultExtension);
  dialog.setNameFilter(request.Filters);
  dialog.selectFile(request.InitialName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

// Qt's own folder dialog, the same on every desktop: its "Create New Folder"
// button makes a folder, and a folder typed that does not exist yet is made
// once the user accepts it, as the command line's export makes it.
class TFolderDialog : public QFileDialog {
 public:
  TFolderDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption) {
    setFileMode(QFileDialog::Directory);
    setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
  }

  void accept() override {
    const QStringList chosen = selectedFiles();
    // A folder that cannot be made is left to the dialog, which says so.
    if (!chosen.isEmpty() && !QFileInfo::exists(chosen.first())) QDir().mkpath(chosen.first());
    QFileDialog::accept();
  }
};

}  // namespace

TFileNameChooser ChooseOpenFileName = [](QWidget* parent, const TFileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
};

TFileNameChooser ChooseSaveFileName = [](QWidget* parent, const TFileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
};

TFolderChooser ChooseFolder = [](QWidget* parent, const QString& caption) -> std::optional<QString> {
  TFolderDialog dialog(parent, caption);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
};

TPrintDialogRunner RunPrintDialog = [](QWidget* parent, QPrinter& printer) {
  QPrintDialog dialog(&printer, parent);
  dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
  return dialog.exec() == QDialog::Accepted;
};

TModalDialogRunner RunModalDialog = [](QDialog& dialog) { return dialog.exec(); };

TErrorMessageShower ShowErrorMessage = [](const QString& message) {
  QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationName(), message);
};
