// The question of File > "Export Pictures and Curve...": draw the pictures
// in the screen's colours or for paper.
#pragma once

#include <QDialog>

#include "FigureStyle.h"

class QComboBox;

class TExportStyleDialog : public QDialog {
 public:
  explicit TExportStyleDialog(QWidget* parent);

  TFigureStyle Style() const;

  QComboBox* StyleBox;
};
