#include "ExportStyleDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace {

const char* const DialogCaption = "Export Pictures and Curve";
const char* const StyleLabel = "Colours";
// In the order of the box's items; paper comes first, as a figure for a
// paper or a lesson is what an export is mostly for.
const std::pair<const char*, TFigureStyle> StyleItems[] = {{"paper", TFigureStyle::Paper},
                                                            {"screen colours", TFigureStyle::Screen}};

}  // namespace

TExportStyleDialog::TExportStyleDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(DialogCaption);
  StyleBox = new QComboBox(this);
  for (const auto& [text, style] : StyleItems) StyleBox->addItem(text);
  auto* fields = new QFormLayout;
  fields->addRow(StyleLabel, StyleBox);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addWidget(buttons);
}

TFigureStyle TExportStyleDialog::Style() const { return StyleItems[StyleBox->currentIndex()].second; }
