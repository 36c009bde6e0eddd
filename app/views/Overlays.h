// The surface view's overlays: the sphere's silhouette circle and the curve
// over the rendered surface, drawn into any canvas in the renderer's pixels.
#pragma once

#include "FigureStyle.h"

class TCanvas;
class TCut;

// In the screen's colours unless told otherwise.
void DrawSphere(const TCut& cut, TCanvas& canvas, const TOverlayLook& look = OverlayLook(TFigureStyle::Screen));
void DrawCurve3D(const TCut& cut, TCanvas& canvas, const TOverlayLook& look = OverlayLook(TFigureStyle::Screen));
// The renderer's picture with the sphere and the curve over it.
void DrawSurfaceView(const TCut& cut, TCanvas& canvas);
