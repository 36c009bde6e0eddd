// The About window: the program's name, its credits and a few lines on the
// version, the licence and the source code, closed with OK.
#pragma once

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TAbout : public QDialog {
  Q_OBJECT
 public:
  explicit TAbout(QWidget* parent = nullptr);

  // Fills the caption, the labels, the memo and the button from the
  // program's texts.
  void OnCreateAboutForm();

  QLabel* TitleLabel;
  QLabel* AuthorLabel;
  QLabel* Label2;
  QLabel* Label1;
  QPlainTextEdit* Memo1;
  QPushButton* Button1;
};
