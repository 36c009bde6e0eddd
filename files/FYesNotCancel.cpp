/*
 * Asks a question with three buttons, each of which ends the dialog through done() with its own
 * TAnswer, the value exec() then returns. The constructor lays out the widgets first and fills in
 * their texts last, since the message label is widened to suit its text.
 */
#include "FYesNotCancel.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>

#include "FormLook.h"
#include "ResStrings.h"

namespace {

constexpr int DialogWidth = 339, DialogHeight = 125;

}  // namespace

TYesNotCancel::TYesNotCancel(QWidget* parent) : QDialog(parent) {
  resize(DialogWidth, DialogHeight);
  setWindowFlag(Qt::WindowStaysOnTopHint);
  SetBackground(this, palette().color(QPalette::Button));
  const QFont bold = PixelFont("MS Sans Serif", 13, true);

  MessageLabel = new QLabel(this);
  MessageLabel->setGeometry(28, 20, 230, 16);
  MessageLabel->setFont(bold);

  YesButton = new QPushButton(this);
  YesButton->setGeometry(28, 60, 75, 25);
  YesButton->setFont(bold);
  // Enter answers Yes unless another button has the focus.
  YesButton->setDefault(true);
  NoButton = new QPushButton("No", this);
  NoButton->setGeometry(132, 60, 75, 25);
  CancelButton = new QPushButton(this);
  CancelButton->setGeometry(232, 60, 75, 25);

  // Yes is 2 and No is 3, so neither equals QDialog::Accepted, which is 1: callers must compare
  // with TAnswer.
  connect(YesButton, &QPushButton::clicked, this, [this] { done(Yes); });
  connect(NoButton, &QPushButton::clicked, this, [this] { done(No); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { done(Cancel); });

  OnCreateYesNotCancelDialog();
}

void TYesNotCancel::OnCreateYesNotCancelDialog() {
  setWindowTitle(ResStrings::sConfirm);
  // The text must be set before sizeHint() is read below, or the width would be measured without
  // it.
  MessageLabel->setText(ResStrings::sSaveQuestion);
  // The font that stands in for the designed one may be wider: the question
  // is shown whole, from where the design puts it.
  MessageLabel->resize(std::max(MessageLabel->width(), MessageLabel->sizeHint().width()), MessageLabel->height());
  YesButton->setText(ResStrings::sYes);
  CancelButton->setText(ResStrings::sCancel);
}
