// The main window's state, a record for each concern: plain values that
// the window's handlers read and write, kept apart from the widgets and the
// objects the window owns.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "Vectors.h"

// A point of the curve view in real pixel coordinates.
struct TRealPoint {
  double x = 0, y = 0;
};

// One point of the traced curve.
struct Node3D {
  TParameterPair UV;
  TVector P;
  std::int32_t Start = 0;  // 1 opens a new branch, 0 continues the one before
};

// Element 0 is not a node: its Start field holds the node count n, and the
// nodes are elements 1..n.
using Node3DArray = std::vector<Node3D>;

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

// The cameras of the curve view: on the sphere, looking from SphereEye at
// the centre; the stereographic projection; the parameter plane.
struct TCurveViewCamera {
  TVector SphereEye;
  double TangentLength = 0;
  TVector ViewDir, ViewRight, ViewUp;
  double EyeDistance = 0, EyeDistance2 = 0, SphereScale = 0, SphereScale2 = 0;
  TVector EyeInFrame;
  TRealPoint ViewCentre;
  double StereoScale = 0;
  TRealPoint StereoCentre;
  double PlaneScale = 0;
  TRealPoint PlaneOrigin;
};

// The traced intersection curve, and the window of the parameter plane the
// tracer searched for it.
struct TTracedCurve {
  Node3DArray Nodes;
  TParameterPair TraceLow, TraceHigh;
};

// The file the window holds, and whether the work in it is saved.
struct TFileState {
  QString CurrentFileName;
  bool DataSaved = false, PrintingNow = false;
  // A field was typed in since the form was last read without a fault.
  bool FieldsTyped = false;
  // The last reading of the form took every field without a fault.
  bool FormRead = false;
};
