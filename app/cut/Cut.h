// The sphere's cut of the surface a document defines: the renderer of the
// surface view, the sphere, the traced curve, the record of the picture the
// renderer keeps, and the critical radii. It knows no widgets. A step
// builds its new sphere or curve aside and commits it only when it
// succeeded, so a failure leaves the cut it started from.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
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

// How a step of the cut ended: the message of its failure, none when it
// succeeded. The cut's one channel for what the user is to be told.
struct TCutStep {
  std::optional<std::string> Failure;
  // False for a step that found nothing to take: a radius drag to a sphere
  // that is refused keeps the sphere it had.
  bool Changed = true;
  // The step set up the sphere again and accepted it: the sphere view's
  // camera is to look at it anew.
  bool NewSphere = false;
  bool Succeeded() const { return !Failure; }
};

class TCut {
 public:
  // The side of the surface view in pixels.
  static constexpr int ViewSize = 400;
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

  // The road of Draw on the surface the document read last: the render,
  // unless the renderer holds its picture already, the sphere the document
  // asks for seen from the renderer's eye, and its curve. A failure anywhere
  // leaves no surface drawn.
  TCutStep Draw();
  // Nothing drawn: a reading of the texts failed, or a step did.
  void DropSurface();

  // The live steps on the drawn surface, the sphere view looking from
  // sphereEye. Each builds its sphere and curve aside and takes them only
  // once both are whole, so a failure leaves the cut as it was.
  // The centre at a point of the surface, the radius kept.
  TCutStep MoveCentre(const TParameterPair& uv, const TVector& P, const TVector& sphereEye);
  // Another radius about the centre held.
  TCutStep SetRadius(double radius, const TVector& sphereEye);
  // The centre picked at pixelA of the surface view, the radius its distance
  // to the sight line through pixelB.
  TCutStep SpanSphere(const TPixelPoint& pixelA, const TPixelPoint& pixelB, const TVector& sphereEye);
  // The curve of the sphere held, traced again.
  TCutStep Retrace();
  // The surface rendered again with the camera kept, once the document's
  // parameters changed; the sphere stays at its point of space. A failed
  // render or curve leaves no surface drawn.
  TCutStep RenderKeptView();

  // Sphere's horizon circle seen from the renderer's eye and its squared
  // radius, once it is accepted: false, with no horizon, for a sphere too
  // small for the surface or one holding either eye.
  bool ComputeSphereData(TSphereState& sphere, const TVector& sphereEye) const;
  // The centre picked at pixelA, the radius its distance to the sight line
  // through pixelB; false when pixelA shows no surface.
  bool ComputeSphCenterAndRadius(TSphereState& sphere, const TPixelPoint& pixelA, const TPixelPoint& pixelB) const;
  // The curve of sphere, traced in the parameter window of the grid cells
  // it may meet; none while the sphere is refused. A failure throws.
  TTracedCurve TraceCurve(const TSphereState& sphere) const;
  int NodeCount() const { return Curve.Nodes[0].Start; }

  // The tracer's view of the surface and the sphere.
  void AddNode(const TParameterPair& uv, int start);
  void AddNode(TTracedCurve& curve, const TParameterPair& uv, int start) const;
  void OutOfSphere(double& value, const TParameterPair& uv) const { OutOfSphere(Sphere, value, uv); }
  void OutOfSphereGrad(TParameterPair& grad, double& value, const TParameterPair& uv) const {
    OutOfSphereGrad(Sphere, grad, value, uv);
  }
  double SuggestFactor(const TParameterPair& uvA, const TParameterPair& uvB) const {
    return SuggestFactor(Sphere, uvA, uvB);
  }
  // The same for a sphere the cut does not hold yet.
  void OutOfSphere(const TSphereState& sphere, double& value, const TParameterPair& uv) const;
  void OutOfSphereMany(const TSphereState& sphere, std::span<const TParameterPair> uv,
                       std::span<double> values) const;
  void OutOfSphereGrad(const TSphereState& sphere, TParameterPair& grad, double& value,
                       const TParameterPair& uv) const;
  double SuggestFactor(const TSphereState& sphere, const TParameterPair& uvA, const TParameterPair& uvB) const;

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
  // Builds the new sphere from the one held and its curve, and takes both
  // once they are whole. placeSphere returns false when there is nothing
  // to take; setsUpSphere says that it runs ComputeSphereData. A failure
  // measures the renderer's distances to the centre held again.
  TCutStep TakeStep(const std::function<bool(TSphereState&)>& placeSphere, bool setsUpSphere);
  // A step that failed leaves no surface drawn.
  TCutStep Dropped(const std::exception& failure);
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
