// A full draw renders the surface only when the picture would change: typing
// in the radius or the centre fields, or pressing "Draw" again, redraws the
// sphere and the curve over the picture the renderer holds.
#include "RenderedDefinition.h"

#include <bit>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "picker/GammaRamps.h"

TRenderedDefinition TBasicSurfForm::DefinitionToRender() const {
  TRenderedDefinition definition;
  for (int k = 0; k < 3; ++k) definition.Formulas[k] = EditFStrings[k + 1];
  auto add = [&](double x) { definition.Numbers.push_back(std::bit_cast<std::uint64_t>(x)); };
  for (double x : ParamValue) add(x);
  for (double x : {UVMin.u, UVMin.v, UVMax.u, UVMax.v}) add(x);
  for (int n : {GridSize, Rect3D.Left, Rect3D.Top, Rect3D.Right, Rect3D.Bottom}) add(n);
  const std::uint32_t* palettes = &SidePalettes[0][0];
  definition.Palettes.assign(palettes, palettes + SideCount * PaletteSize);
  definition.RendererRevision = Renderer->Revision;
  return definition;
}

void TBasicSurfForm::RenderFormSurface(std::string& errorText) {
  errorText.clear();
  TRenderedDefinition definition = DefinitionToRender();
  if (LastFullRender == definition) return;
  LastFullRender.reset();
  RenderDefinedSurface(true, errorText);
  if (!errorText.empty()) return;
  definition.RendererRevision = Renderer->Revision;
  LastFullRender = std::move(definition);
}
