// A gesture of the mouse (a drag in either view or of an edge cursor) lasts
// only while its button is held, whatever took the release: a box that
// opened in the middle of the drag, or another window. A modal box ends
// every gesture as it opens; otherwise the next move that comes without the
// gesture's button ends it.
#include <QEvent>
#include <algorithm>
#include <functional>

#include "EventHook.h"
#include "FBasicSurfForm.h"

// Every modal window of the application, whoever opens it, blocks the main
// window and so tells it here.
void TBasicSurfForm::ConnectGestureEnd() {
  new TEventHook(this, [this](QEvent* event) {
    if (event->type() == QEvent::WindowBlocked) EndGestures();
    return false;
  });
}

void TBasicSurfForm::EndGesturesWithoutButton(TShiftState shift) {
  const bool leftGone =
      !(shift & ssLeft) && (Drag.LeftDrag || std::ranges::any_of(Drag.CursorDrag, std::identity{}));
  const bool rightGone = !(shift & ssRight) && Drag.RightDrag;
  if (leftGone || rightGone) EndGestures();
}

// As the releases end them, but without the edge cursors' last trace: a
// drag may have been stopped by a failure of the surface, which must not be
// raised again.
void TBasicSurfForm::EndGestures() {
  OnMouseUp3D();
  OnMouseUp2D();
  EndCursorDrags();
}

void TBasicSurfForm::EndDragsAndPicture() {
  Drag.RightDrag = Drag.LeftDrag = false;
  Drag.CursorDrag.fill(false);
  Drag.CursorMoved.fill(false);
  Cut.DropSurface();
}
