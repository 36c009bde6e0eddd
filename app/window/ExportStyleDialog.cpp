/*
 * Builds the dialog that asks for an export's look and turns its controls into one
 * TExportSettings. The rows of StyleItems fill the style box in order, so the box's current index
 * leads straight back to the style. The labels box follows that style until the user clicks it.
 */
#include "ExportStyleDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

const char* const DialogCaption = "Export Pictures and Curve";
const char* const StyleLabel = "Colours";
const char* const LabelsText = "Title, captions and axes on the vector pictures";
const char* const PageLabel = "PDF page side";
const char* const PageSuffix = " cm";
constexpr int PageDecimals = 1;
// In the order of the box's items; paper comes first, as a figure for a
// paper or a lesson is what an export is mostly for.
const std::pair<const char*, TFigureStyle> StyleItems[] = {{"paper", TFigureStyle::Paper},
                                                            {"screen colours", TFigureStyle::Screen}};

}  // namespace

TExportStyleDialog::TExportStyleDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogCaption);
  StyleBox = new QComboBox(this);
  // The first item added to an empty box becomes the current one, so Style() below reads row 0,
  // paper. On a box still empty the index would be -1, outside StyleItems.
  for (const auto& [text, style] : StyleItems) StyleBox->addItem(text);
  LabelsBox = new QCheckBox(LabelsText, this);
  LabelsBox->setChecked(Style() == TFigureStyle::Paper);
  // Until the user sets the labels, they follow the style.
  const auto followStyle = [this] { LabelsBox->setChecked(Style() == TFigureStyle::Paper); };
  const QMetaObject::Connection following =
      connect(StyleBox, &QComboBox::currentIndexChanged, LabelsBox, followStyle);
  // A click by the user emits clicked, while setChecked does not, so followStyle cannot cut its
  // own connection.
  connect(LabelsBox, &QCheckBox::clicked, StyleBox, [following] { QObject::disconnect(following); });
  PageBox = new QDoubleSpinBox(this);
  // Range and decimals come before the value, because the spin box clamps and rounds a value by
  // the limits in force when it is set.
  PageBox->setRange(LeastPageCentimetres, MostPageCentimetres);
  PageBox->setDecimals(PageDecimals);
  PageBox->setSuffix(PageSuffix);
  PageBox->setValue(DefaultPageCentimetres);
  auto* fields = new QFormLayout;
  fields->addRow(StyleLabel, StyleBox);
  fields->addRow(QString(), LabelsBox);
  fields->addRow(PageLabel, PageBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);
}

TFigureStyle TExportStyleDialog::Style() const { return StyleItems[StyleBox->currentIndex()].second; }

TExportSettings TExportStyleDialog::Settings() const { return {Style(), LabelsBox->isChecked(), PageBox->value()}; }
