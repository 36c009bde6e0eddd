// The main window's side of the colour picker: the Preferences command that
// opens it, and the answers to its notifications, which recolour the
// finished picture from the palettes instead of rendering it again.
#include <QAction>

#include "FBasicSurfForm.h"
#include "PaintBox.h"

void TBasicSurfForm::ConnectPaletteCommands() {
  connect(ColorPalettes, &QAction::triggered, this, [this] { OnPalettes(); });
}

void TBasicSurfForm::OnPalettes() {
  if (GammaPicker->isHidden()) GammaPicker->show();
  GammaPicker->raise();
  GammaPicker->activateWindow();
}

// The picture recoloured, then the 3D view repainted as its paint handler
// does, with the overlays over the new colours.
void TBasicSurfForm::GammaChanged(int side) {
  Cut.RecolourPicture(side);
  Drawing3D->Invalidate();
}

// A new background recolours the picture as a new ramp does.
void TBasicSurfForm::BackgroundChanged(int side) { GammaChanged(side); }
