// The status line's rules: a message stays until a command that succeeds
// replaces it or clears it, and the point under the pointer is shown only
// while the pointer is over the surface.
#include <QEvent>
#include <QStatusBar>

#include "EventHook.h"
#include "FBasicSurfForm.h"
#include "PaintBox.h"

void TBasicSurfForm::ConnectStatusLine() {
  new TEventHook(Drawing3D, [this](QEvent* event) {
    if (event->type() == QEvent::Leave) EndHover();
    return false;
  });
}

void TBasicSurfForm::ShowHover(const QString& text) {
  InfoBar->showMessage(text);
  HoverShown = true;
}

void TBasicSurfForm::EndHover() {
  if (HoverShown) InfoBar->clearMessage();
  HoverShown = false;
}

void TBasicSurfForm::ClearMessage() {
  InfoBar->clearMessage();
  HoverShown = false;
}
