/*
 * Builds a dialog of fixed pixel geometry in two stages: the constructor creates and styles the
 * widgets, then OnCreateAboutForm puts the texts into them. That call has to come last, because it
 * dereferences the label, memo and button pointers. The dialog is the Qt parent of each widget and
 * deletes them with itself.
 */
#include "FAbout.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>

#include "FormLook.h"
#include "ResStrings.h"

namespace {

constexpr int AboutWidth = 294, AboutHeight = 324;
const QColor Purple(0x80, 0x00, 0x80);
const QColor Maroon(0x80, 0x00, 0x00);
const QColor Navy(0x00, 0x00, 0x80);
const QColor Black(0x00, 0x00, 0x00);

QLabel* CreateLabel(QWidget* parent, const QRect& geometry, const QFont& font, const QColor& colour) {
  auto* label = new QLabel(parent);
  label->setGeometry(geometry);
  SetLook(label, font, colour);
  return label;
}

}  // namespace

TAbout::TAbout(QWidget* parent) : QDialog(parent) {
  resize(AboutWidth, AboutHeight);
  SetBackground(this, palette().color(QPalette::Light));
  // Widgets that set no font of their own inherit this one, as Button1 does; the labels and the
  // memo override it.
  SetLook(this, PixelFont("MS Sans Serif", 13, true), Purple);

  TitleLabel = CreateLabel(this, {12, 16, 105, 24}, PixelFont("MS Sans Serif", 19, true), Maroon);
  AuthorLabel = CreateLabel(this, {12, 44, 158, 18}, PixelFont("Tahoma", 15, true), Navy);
  // Label2 stands above Label1: their tops are at 68 and 89.
  Label2 = CreateLabel(this, {12, 68, 197, 17}, PixelFont("Times New Roman", 15, false), Navy);
  Label1 = CreateLabel(this, {12, 89, 178, 17}, PixelFont("Times New Roman", 15, false), Navy);

  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(8, 121, 269, 124);
  Memo1->setReadOnly(true);
  Memo1->setFrameShape(QFrame::NoFrame);
  SetLook(Memo1, PixelFont("MS Sans Serif", 11, false), Black);

  Button1 = new QPushButton(this);
  Button1->setGeometry(4, 256, 75, 25);
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

  OnCreateAboutForm();
}

void TAbout::OnCreateAboutForm() {
  setWindowTitle(ResStrings::sAboutCaption);
  Button1->setText(ResStrings::sOK);
  // The empty QString becomes a blank line in the memo, setting the program's own details apart
  // from the last two lines.
  const QStringList memoLines = {
      ResStrings::sVersionLine, ResStrings::sLicenceLine, ResStrings::sSourceLine1,
      ResStrings::sSourceLine2, ResStrings::sRightsLine,  QString(),
      ResStrings::sOtherProgramsLine, ResStrings::sWebAddress,
  };
  Memo1->setPlainText(memoLines.join('\n'));
  TitleLabel->setText(ResStrings::sProgramName);
  AuthorLabel->setText(ResStrings::sAuthorCredit);
  Label2->setText(ResStrings::sUniversityCredit);
  Label1->setText(ResStrings::sDepartmentCredit);
}
