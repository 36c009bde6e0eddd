// A full draw renders the surface only when the picture would change: typing
// in the radius or the centre fields, or pressing "Draw" again, redraws the
// sphere and the curve over the picture the renderer holds.
#include "RenderedDefinition.h"

#include <bit>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "picker/GammaRamps.h"

namespace {

std::vector<std::uint32_t> CurrentPalettes() {
  const std::uint32_t* palettes = &SidePalettes[0][0];
  return {palettes, palettes + SideCount * PaletteSize};
}

}  // namespace

TSurfaceKey TBasicSurfForm::SurfaceKey() const {
  TSurfaceKey key;
  for (int k = 0; k < 3; ++k) key.Formulas[k] = EditFStrings[k + 1];
  auto add = [&](double x) { key.Numbers.push_back(std::bit_cast<std::uint64_t>(x)); };
  // A parameter the formulas do not use changes nothing of the surface.
  const std::array<bool, 4> used = ParametersUsed();
  for (int i = 0; i < 4; ++i)
    if (used[i]) add(Surface.ParamValue[i]);
  for (double x : {Surface.UVMin.u, Surface.UVMin.v, Surface.UVMax.u, Surface.UVMax.v}) add(x);
  add(Surface.GridSize);
  return key;
}

TRenderedDefinition TBasicSurfForm::DefinitionToRender() const {
  TRenderedDefinition definition;
  definition.Surface = SurfaceKey();
  definition.View = {Rect3D.Left, Rect3D.Top, Rect3D.Right, Rect3D.Bottom};
  definition.Palettes = CurrentPalettes();
  definition.RendererRevision = Renderer->Revision();
  return definition;
}

void TBasicSurfForm::RenderFormSurface(std::string& errorText) {
  errorText.clear();
  TRenderedDefinition definition = DefinitionToRender();
  if (LastFullRender == definition) return;
  LastFullRender.reset();
  RenderDefinedSurface(true, errorText);
  if (!errorText.empty()) return;
  definition.RendererRevision = Renderer->Revision();
  LastFullRender = std::move(definition);
}

// Recolouring changes no geometry: a picture that was kept is, once
// recoloured, the picture of the same surface in the new palettes, and the
// next draw keeps it instead of rendering it again.
void TBasicSurfForm::RecolourPicture(int side) {
  const bool kept = LastFullRender && LastFullRender->RendererRevision == Renderer->Revision();
  Renderer->ApplyPalette(side);
  if (!kept) return;
  LastFullRender->Palettes = CurrentPalettes();
  LastFullRender->RendererRevision = Renderer->Revision();
}
