// The state of the two views that is not the cut's: the cameras of the curve
// view and the mouse's gestures, plain values the window's handlers read
// and write.
#pragma once

#include <array>
#include <cstdint>

#include "Vectors.h"

// A point of the curve view in real pixel coordinates.
struct TRealPoint {
  double x = 0, y = 0;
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
