// The curve view without its widget: its cameras, its mode and the drawing
// of the cut's curve in that mode into any rectangle of a canvas. The window
// shows it and turns the mouse into changes of its cameras; the command line
// draws it alone.
#pragma once

#include <cstdint>

#include "Cut.h"
#include "FigureStyle.h"
#include "ViewState.h"

class TCanvas;
struct TSurfaceDefinition;

class TCurveView : public TCurveViewCamera {
 public:
  // The view's size and its centre.
  static constexpr int Size = 492;
  static constexpr double Middle = Size / 2;
  // The sphere's outline spans this share of the view.
  static constexpr double SilhouetteShare = 15.0 / 16;
  // The modes, the Tags of the Preferences radio items.
  static constexpr std::uint8_t ModeSphere = 0, ModeStereographic = 1, ModeParameterPlane = 2;

  explicit TCurveView(const TCut& cut);

  // Sets the mode and the projection of the flat modes.
  void SetViewMode(std::uint8_t mode);
  // The flat modes start afresh: the u range fills the view, u and v share
  // one scale.
  void SetDrawingParameters(const TSurfaceDefinition& surface);
  // The camera of the sphere view looking from SphereEye at the centre of
  // the sphere the cut accepted.
  void AimSphereView();

  // In the screen's look unless told otherwise.
  void DrawCurve2D(TCanvas& canvas, const TRectangle& rect,
                   const TCurveViewLook& look = CurveViewLook(TFigureStyle::Screen));
  void DrawOnSphere(TCanvas& canvas, const TRectangle& rect,
                    const TCurveViewLook& look = CurveViewLook(TFigureStyle::Screen));
  // Where P shows in the sphere view, exactly and as a pixel.
  void ProjectToPane(const TVector& P, TRealPoint& point) const;
  void ProjectToPaneInt(const TVector& P, TPixelPoint& pixel) const;
  bool InFront(const TVector& P) const;
  void StereoProj(TRealPoint& point, const Node3D& node);
  void ParamProj(TRealPoint& point, const Node3D& node);
  bool DefineUnitVector(const TPixelPoint& pixel, TVector& n) const;

  const TCut& Cut;
  TRectangle Rect2D{0, 0, Size, Size};
  std::uint8_t ViewMode = ModeStereographic;
  // Maps a node to the view; empty on the sphere.
  using TProjector = void (TCurveView::*)(TRealPoint&, const Node3D&);
  TProjector Projector = &TCurveView::StereoProj;
};
