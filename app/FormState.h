// The main window's state, a record for each concern: plain values that
// the window's handlers read and write, kept apart from the widgets and the
// objects the window owns.
#pragma once

#include <array>
#include <cstdint>

#include "Vectors.h"

// The surface definition as numbers, as the last reading of the form took
// them from the fields.
struct TSurfaceDefinition {
  TParameterPair UVMin, UVMax;
  std::int32_t GridSize = 0;
  std::array<double, 4> ParamValue{};
  std::array<double, 8> ParamRange{};  // pMin, pMax, qMin, qMax, rMin, rMax, sMin, sMax
  std::array<bool, 4> ParamUsed{};     // by the formulas of the last successful ReadForm
};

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

// The mouse's gestures: the point picked on the surface, the points of the
// drag under way, and which drag that is, in either view or of an edge
// cursor (p, q, r, s).
struct TDragState {
  TParameterPair PickedUV;
  TVector PickedP;
  TPixelPoint DownPt, LastPt, CurrentPt;
  bool RightDrag = false, LeftDrag = false;
  std::array<bool, 4> CursorDrag{}, CursorMoved{};
  // The last accepted left (p, r) or top (q, s) of each edge cursor.
  std::array<std::int32_t, 4> CursorGrab{};
};
