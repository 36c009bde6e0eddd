// The surface view's overlays: the sphere's silhouette circle and the curve
// over the rendered surface, drawn into any canvas in the renderer's pixels.
#pragma once

class TCanvas;
class TCut;

void DrawSphere(const TCut& cut, TCanvas& canvas);
void DrawCurve3D(const TCut& cut, TCanvas& canvas);
// The renderer's picture with the sphere and the curve over it.
void DrawSurfaceView(const TCut& cut, TCanvas& canvas);
