// A Yes / No / Cancel confirmation dialog that stays on top of the other
// windows.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TYesNotCancel : public QDialog {
  Q_OBJECT
 public:
  // The results of exec(); closing the window counts as Cancel.
  enum TAnswer { Cancel = QDialog::Rejected, Yes = QDialog::Accepted + 1, No };

  explicit TYesNotCancel(QWidget* parent = nullptr);

  // Sets the caption, the message and the Yes and Cancel texts from the
  // program's texts; No keeps its own.
  void OnCreateYesNotCancelDialog();

  QLabel* MessageLabel;
  QPushButton* YesButton;
  QPushButton* NoButton;
  QPushButton* CancelButton;
};
