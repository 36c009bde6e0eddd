// The questions of File > "Export Pictures and Curve...": draw the pictures
// in the screen's colours or for paper, with labels on the vector pictures
// or without, and the side of the PDF pages.
#pragma once

#include <QDialog>

#include "FigureStyle.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

class TExportStyleDialog : public QDialog {
 public:
  explicit TExportStyleDialog(QWidget* parent);

  TFigureStyle Style() const;
  TExportSettings Settings() const;

  QComboBox* StyleBox;
  // Follows the style as it is chosen, on for paper, until the user sets it.
  QCheckBox* LabelsBox;
  QDoubleSpinBox* PageBox;
};
