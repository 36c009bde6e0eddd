/*
 * Asks for one film sweep and closes on OK only when the answer holds. The constructor builds the
 * widgets and fills both ends through OfferRange, which asks the caller's RangeTexts again
 * whenever the subject changes. On OK, accept gathers the widgets into a local sweep, evaluates
 * both ends and hands the whole to the caller's Check. A fault at either stage is shown in
 * MessageLabel; otherwise the sweep becomes Answer.
 */
#include "FilmDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>
#include <exception>

#include "FBasicSurfForm.h"

namespace {

const char* const DialogCaption = "Export Film";
constexpr int DefaultFrames = 120;
const QColor MessageColour(0xFF, 0x00, 0x00);

}  // namespace

TFilmDialog::TFilmDialog(QWidget* parent, const std::vector<TSweepSubject>& subjects, TRangeTexts rangeTexts,
                         TSweepCheck check)
    : QDialog(parent), Subjects(subjects), RangeTexts(std::move(rangeTexts)), Check(std::move(check)) {
  setWindowTitle(DialogCaption);
  SubjectBox = new QComboBox(this);
  // The items keep the order of Subjects, so the box's index serves there too. At least one
  // subject is needed, as an empty box reports index -1.
  for (TSweepSubject subject : Subjects) SubjectBox->addItem(SweepSubjectName(subject));
  FromEdit = new QLineEdit(this);
  ToEdit = new QLineEdit(this);
  FramesBox = new QSpinBox(this);
  FramesBox->setRange(1, MaxSweepFrames);
  // Set after the range: a new spin box ends at 99 and would cut 120 down to that.
  FramesBox->setValue(DefaultFrames);
  CaptionBox = new QCheckBox("Caption under each frame", this);
  CaptionBox->setChecked(true);
  MessageLabel = new QLabel(this);
  QPalette palette = MessageLabel->palette();
  palette.setColor(QPalette::WindowText, MessageColour);
  MessageLabel->setPalette(palette);
  MessageLabel->setWordWrap(true);

  auto* fields = new QFormLayout;
  fields->addRow("Sweep", SubjectBox);
  fields->addRow("from", FromEdit);
  fields->addRow("to", ToEdit);
  fields->addRow("frames", FramesBox);
  fields->addRow(CaptionBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &TFilmDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &TFilmDialog::reject);
  auto* layout = new QVBoxLayout(this);
  // The dialog grows with a message rather than squeeze its fields.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addLayout(fields);
  layout->addWidget(MessageLabel);
  layout->addWidget(buttons);

  // Connected once the box is filled, since adding the first item already changes the index; the
  // direct call below offers the first subject's range.
  connect(SubjectBox, &QComboBox::currentIndexChanged, this, [this] { OfferRange(); });
  OfferRange();
}

void TFilmDialog::OfferRange() {
  const auto [from, to] = RangeTexts(Subjects[SubjectBox->currentIndex()]);
  FromEdit->setText(from);
  ToEdit->setText(to);
  MessageLabel->clear();
}

// From and to are read as the window's numeric fields are, so "pi/2" is a
// value too.
void TFilmDialog::accept() {
  TSweep sweep;
  sweep.Subject = Subjects[SubjectBox->currentIndex()];
  sweep.Frames = FramesBox->value();
  sweep.Captions = CaptionBox->isChecked();
  for (auto [edit, end] : {std::pair{FromEdit, &sweep.From}, std::pair{ToEdit, &sweep.To}}) {
    try {
      *end = EvaluateFieldText(edit->text().trimmed());
    } catch (const std::exception& failure) {
      // One call takes both arguments, so a "%2" typed by the user is not filled in as a
      // placeholder.
      MessageLabel->setText(QString("'%1': %2").arg(edit->text(), QString::fromStdString(failure.what())));
      edit->setFocus();
      return;
    }
  }
  const QString fault = Check(sweep);
  MessageLabel->setText(fault);
  if (!fault.isEmpty()) return;
  // Reached only past both checks, so a refused or cancelled answer leaves the last accepted one
  // in place.
  Answer = sweep;
  QDialog::accept();
}
