// The sphere's cut of the surface a document defines: the renderer of the
// surface view, the sphere, the traced curve, the record of the picture the
// renderer keeps, and the critical radii. It knows no widgets. A step
// builds its new sphere or curve aside and commits it only when it
// succeeded, so a failure leaves the cut it started from.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "RenderedDefinition.h"
#include "Vectors.h"

class TCriticalRadiiList;
class TRenderSurface;
class TSurfaceDocument;

// One point of the traced curve.
struct Node3D {
  TParameterPair UV;
  TVector P;
  std::int32_t Start = 0;  // 1 opens a new branch, 0 continues the one before
};

// Element 0 is not a node: its Start field holds the node count n, and the
// nodes are elements 1..n.
using Node3DArray = std::vector<Node3D>;

// The sphere: its centre as a point of the surface, its radius, the arc step
// of the tracer, and its outline as the surface view shows it.
struct TSphereState {
  TParameterPair CentreUV;
  TVector Centre;
  double Radius = 0, Radius2 = 0;
  // The last ComputeSphereData took the sphere; until then Radius2 and the
  // sphere view belong to an earlier sphere.
  bool Accepted = false;
  double ArcStep = 0;
  // The horizon circle seen from the renderer's eye; a radius of 0 while
  // there is no sphere to draw.
  TVector HorizonCentre;
  double HorizonRadius = 0;
};

// The traced intersection curve, and the window of the parameter plane the
// tracer searched for it.
struct TTracedCurve {
  Node3DArray Nodes;
  TParameterPair TraceLow, TraceHigh;
};

class TCut {
 public:
  // How many arc steps of the tracer make up the sphere's radius.
  static constexpr double ArcStepsPerRadius = 30;

  // The cut of document's surface, rendered into a view of rect's size.
  TCut(const TSurfaceDocument& document, const TRectangle& rect);
  ~TCut();
  TCut(const TCut&) = delete;
  TCut& operator=(const TCut&) = delete;

  // The full render of a Draw, unless the renderer holds its picture
  // already; an error text when it failed. A surface the renderer holds
  // seen from another camera keeps that camera: a turn, a move or a zoom of
  // the view is a new picture of the same surface.
  void RenderFormSurface(std::string& errorText);
  // The surface rendered into the view's rectangle; a new view also
  // measures the box and places the camera.
  void RenderDefinedSurface(bool newView, std::string& errorText);
  // A drag of the surface view: each step drawn quickly, and the picture
  // drawn in full once the drag ends.
  void DragView(const TPixelPoint& from, const TPixelPoint& to, std::uint8_t shift);
  void FinishView(std::string& errorText);
  // ApplyPalette of the renderer, keeping the record of a kept picture.
  void RecolourPicture(int side);

  // Traces the curve of the sphere held in the parameter window of the grid
  // cells the sphere may meet, and takes it only once it is traced: a
  // failure throws and leaves the curve as it was. No curve while the
  // sphere is refused.
  void TraceCurve();
  int NodeCount() const { return Curve.Nodes[0].Start; }

  // The tracer's view of the surface and the sphere.
  void AddNode(const TParameterPair& uv, int start);
  void AddNode(TTracedCurve& curve, const TParameterPair& uv, int start) const;
  void OutOfSphere(double& value, const TParameterPair& uv) const;
  void OutOfSphereMany(std::span<const TParameterPair> uv, std::span<double> values) const;
  void OutOfSphereGrad(TParameterPair& grad, double& value, const TParameterPair& uv) const;
  double SuggestFactor(const TParameterPair& uvA, const TParameterPair& uvB) const;

  const TSurfaceDocument& Document;
  const TRectangle Rect3D;
  std::unique_ptr<TRenderSurface> Renderer;
  TSphereState Sphere;
  TTracedCurve Curve;
  // A surface is drawn: its picture, sphere and curve may be shown and used.
  bool SurfaceReady = false;
  // The critical radii of the surface drawn and its centre.
  std::unique_ptr<TCriticalRadiiList> CriticalRadii;

 private:
  TRenderedDefinition DefinitionToRender() const;
  bool KeepsChosenView(const TRenderedDefinition& definition) const;
  // The grid drawn in full again from the renderer's camera.
  void RedrawGrid(std::string& errorText);
  // The definition of the renderer's grid, at the revision of its last
  // picture drawn in full; none after a render that failed.
  std::optional<TRenderedDefinition> LastFullRender;
  // The renderer's camera is one the user turned to, or one that a
  // parameter's change kept, not the one a new render would place.
  bool ViewChosen = false;
};
