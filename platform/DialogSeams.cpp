#include "DialogSeams.h"

#include <QApplication>
#include <QFileDialog>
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

}  // namespace

TFileNameChooser ChooseOpenFileName = [](QWidget* parent, const TFileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptOpen);
};

TFileNameChooser ChooseSaveFileName = [](QWidget* parent, const TFileDialogRequest& request) {
  return RunFileDialog(parent, request, QFileDialog::AcceptSave);
};

TFolderChooser ChooseFolder = [](QWidget* parent, const QString& caption) -> std::optional<QString> {
  const QString folder = QFileDialog::getExistingDirectory(parent, caption);
  if (folder.isEmpty()) return std::nullopt;
  return folder;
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
