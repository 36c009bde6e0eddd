// The road of "Draw": read the form, render the surface, place the sphere,
// trace the intersection curve and show it on both views.
#include <QAction>
#include <algorithm>
#include <cmath>

#include "FBasicSurfForm.h"
#include "Overlays.h"
#include "CriticalRadii.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

namespace {

const QColor DrawnCaptionColour(0x00, 0x00, 0x80);  // navy

}  // namespace

void TBasicSurfForm::OnDrawIt() {
  const std::uint8_t read = ReadForm();
  if (read != 1) {
    // The old picture stays on the screen until it is painted again, but
    // the functions behind it failed: there is no drawn surface to print.
    drawing2D->Canvas().FillRect(CurveView.Rect2D);
    for (QAction* item : {Print3D, Print2D}) item->setEnabled(false);
    FollowCriticalRadii();
    return;
  }
  const TCutStep drawn = Cut.Draw();
  if (!drawn.Succeeded()) {
    for (QAction* item : {Save1, SaveAs1}) item->setEnabled(false);
    ShowNoSurface(QString::fromStdString(*drawn.Failure));
    return;
  }
  ShowDrawnSurface(drawn);
}

// The curve view starts afresh from the renderer's eye; a sphere refused
// shows the surface alone.
void TBasicSurfForm::ShowDrawnSurface(const TCutStep& drawn) {
  ClearMessage();
  Save1->setEnabled(true);
  SaveAs1->setEnabled(true);
  CurveView.FollowDraw(Document.Surface, drawn);
  SetDrawButtonColour(DrawnCaptionColour);
  if (drawn.NewSphere) {
    ShowViews();
  } else {
    drawing2D->Canvas().FillRect(CurveView.Rect2D);
    Drawing3D->Canvas().Draw(0, 0, Cut.Renderer->Bitmap);
    ShowCriticalRadii();
  }
  Print3D->setEnabled(true);
  Print2D->setEnabled(true);
  TakeUndoStep();
}

// Nothing that needs the surface runs until the next Draw succeeds, and the
// critical radii window says so rather than keeping the rows of the old one.
void TBasicSurfForm::ShowNoSurface(const QString& message) {
  for (QAction* item : {Print3D, Print2D}) item->setEnabled(false);
  Inform(message);
  FollowCriticalRadii();
  Drawing3D->Invalidate();
  drawing2D->Invalidate();
}

// A live step of the cut shown: its views, or its failure in the status
// line over the views of the cut it left as it was. True when the step
// took something.
bool TBasicSurfForm::ShowCutStep(const TCutStep& step) {
  if (!step.Succeeded()) {
    Inform(QString::fromStdString(*step.Failure));
    ShowViews();
    return false;
  }
  if (!step.Changed) return false;
  if (step.NewSphere) CurveView.AimSphereView();
  ShowViews();
  return true;
}

// The curve of the sphere held, traced again, and both views.
void TBasicSurfForm::TraceAndShow() { ShowCutStep(Cut.Retrace()); }

// The renderer's picture with the sphere, the curve and the marks of the
// critical points over it, which also erases the old overlays, and the curve
// view.
void TBasicSurfForm::ShowViews() {
  DrawSurfaceView(Cut, Drawing3D->Canvas());
  ShowCriticalRadii();
  CurveView.DrawCurve2D(drawing2D->Canvas(), CurveView.Rect2D);
}
