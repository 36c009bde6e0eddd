// The Preferences' choice of the curve view's mode, shown at once.
#include <QAction>

#include "FBasicSurfForm.h"
#include "PaintBox.h"

void TBasicSurfForm::OnDrawUpon(QAction* item) {
  item->setChecked(true);
  if (item == CheckedUponItem) return;
  CheckedUponItem = item;
  CurveView.SetViewMode(static_cast<std::uint8_t>(item->data().toInt()));
  CurveView.DrawCurve2D(drawing2D->Canvas(), CurveView.Rect2D);
}

