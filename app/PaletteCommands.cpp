// The main window's side of the colour picker: the Preferences command that
// opens it, and the answers to its notifications, which recolour the
// finished picture from the palettes instead of rendering it again.
#include <QAction>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

namespace {

// Both notifications: the picture recoloured, then the 3D view repainted as
// its paint handler does, with the overlays over the new colours.
void RecolourView(TRenderSurface& renderer, TPaintBox& view, int side) {
  renderer.ApplyPalette(side);
  view.Invalidate();
}

}  // namespace

void TBasicSurfForm::ConnectPaletteCommands() {
  connect(ColorPalettes, &QAction::triggered, this, [this] { OnPalettes(); });
}

void TBasicSurfForm::OnPalettes() {
  if (GammaPicker->isHidden()) GammaPicker->show();
  GammaPicker->raise();
  GammaPicker->activateWindow();
}

void TBasicSurfForm::GammaChanged(int side) { RecolourView(*Renderer, *Drawing3D, side); }

void TBasicSurfForm::BackgroundChanged(int side) { RecolourView(*Renderer, *Drawing3D, side); }
