// Depth-tested 3D segments drawn over the finished picture.
#include <algorithm>
#include <cmath>

#include "FRenderSurface.h"

namespace {

constexpr int LeastStep = 2;
constexpr double SameCoordinate = 1e-7;

TVector Between(const TVector& P, const TVector& Q, double t) {
  return {(1 - t) * P.x + t * Q.x, (1 - t) * P.y + t * Q.y, (1 - t) * P.z + t * Q.z};
}

}  // namespace

double TRenderSurface::DepthAt(double x, double y) const {
  const int ix = static_cast<int>(std::nearbyint(x)), iy = static_cast<int>(std::nearbyint(y));
  const TPixelTable<double>& depth = DepthBuffer.RecipDepth;
  const double here = depth.At(ix, iy);
  return here + (x - ix) * (depth.At(ix + 1, iy) - here) + (y - iy) * (depth.At(ix, iy + 1) - here);
}

void TRenderSurface::DrawSegment3D(TCanvas& Canvas, const TVector& P, const TVector& Q, int Step,
                                   const TColour& Colour) {
  TVector A = P, B = Q;
  if (!ClipSegmentToView(ViewRect, A, B)) return;
  double qA, qB, a[2], b[2];
  ProjectToPixel(A, qA, a);
  ProjectToPixel(B, qB, b);
  // The clipped ends lie in the view; anything else (a camera without a
  // picture, say) must not reach the depth lookup.
  auto inBuffer = [&](const double p[2]) {
    return p[0] >= 0 && p[1] >= 0 && p[0] + 1 < DepthBuffer.Columns() && p[1] + 1 < DepthBuffer.Rows();
  };
  if (!inBuffer(a) || !inBuffer(b)) return;

  const int n = static_cast<int>(std::hypot(b[0] - a[0], b[1] - a[1]) / std::max(LeastStep, Step)) + 1;
  // Points on the surface itself count as visible thanks to the tolerance.
  auto visible = [&](double x, double y, double q) { return DepthTolerance * DepthAt(x, y) < q; };

  // A visible run is one line from its first pixel on, through the exact
  // points, which the canvas rounds to pixels on an image.
  TPixelPoint cur = {static_cast<int>(a[0]), static_cast<int>(a[1])};
  bool vis = visible(a[0], a[1], qA), running = false;
  for (int k = 1; k <= n; ++k) {
    const TPixelPoint prev = cur;
    const bool prevVis = vis;
    const double t = static_cast<double>(k) / n;
    const double x = a[0] + t * (b[0] - a[0]), y = a[1] + t * (b[1] - a[1]);
    const double q = qA + t * (qB - qA);
    cur = {static_cast<int>(std::nearbyint(x)), static_cast<int>(std::nearbyint(y))};
    vis = visible(x, y, q);
    if (prevVis && vis) {
      Canvas.Pen.Color = Colour;
      if (!running) Canvas.MoveTo(prev.x, prev.y);
      Canvas.LineTo(QPointF(x, y));
    }
    running = prevVis && vis;
  }
}

bool TRenderSurface::ClipSegmentToView(const TRectangle& ViewRect, TVector& P, TVector& Q) const {
  const TScreenPoint p = Project(P), q = Project(Q);
  const double lo[2] = {ViewRect.Left + 1.0, ViewRect.Top + 1.0};
  const double hi[2] = {ViewRect.Right - 2.0, ViewRect.Bottom - 2.0};
  const double aP[2] = {p.x, p.y}, aQ[2] = {q.x, q.y};
  auto inside = [&](const double c[2]) {
    return c[0] >= lo[0] && c[0] <= hi[0] && c[1] >= lo[1] && c[1] <= hi[1];
  };
  if (inside(aP) && inside(aQ)) return true;

  double tmin = 0, tmax = 1;
  bool ok = true;
  for (int axis = 0; axis < 2 && ok; ++axis) {
    const double diff = aP[axis] - aQ[axis];
    if (std::abs(diff) <= SameCoordinate) {
      ok = lo[axis] < aP[axis] && aP[axis] < hi[axis];
      continue;
    }
    // t at which (1 - t) P + t Q projects onto a bound, perspective-correct,
    // and the sign that tells from which side the segment enters.
    auto crossing = [&](double bound, double& t, double& S) {
      const double gP = (bound - aP[axis]) * q.q, gQ = (bound - aQ[axis]) * p.q;
      t = gP / (gP - gQ);
      S = (gQ - gP) / diff;
    };
    double tLo, sLo, tHi, sHi;
    crossing(lo[axis], tLo, sLo);
    crossing(hi[axis], tHi, sHi);
    if (tLo > tHi) {
      std::swap(tLo, tHi);
      std::swap(sLo, sHi);
    }
    if (sLo > 0 && sHi > 0) {
      tmin = std::max(tmin, tLo);
      tmax = std::min(tmax, tHi);
    } else if (sLo > 0 && sHi < 0 && tLo < tmax) {
      tmax = tLo;
    } else if (sLo < 0 && sHi > 0 && tHi > tmin) {
      tmin = tHi;
    } else if (sLo < 0 && sHi < 0) {
      ok = false;
    }
    ok = ok && tmin < tmax;
  }
  if (!ok) return false;
  // The ends exchange places.
  const TVector newP = Between(P, Q, tmax), newQ = Between(P, Q, tmin);
  P = newP;
  Q = newQ;
  return true;
}

bool TRenderSurface::PointShown(const TVector& P, TPixelPoint& Pixel) const {
  double q, xy[2];
  ProjectToPixel(P, q, xy);
  const bool inView = xy[0] >= ViewRect.Left + 1 && xy[0] <= ViewRect.Right - 2 && xy[1] >= ViewRect.Top + 1 &&
                      xy[1] <= ViewRect.Bottom - 2 && xy[0] + 1 < DepthBuffer.Columns() &&
                      xy[1] + 1 < DepthBuffer.Rows();
  if (!inView || !(DepthTolerance * DepthAt(xy[0], xy[1]) < q)) return false;
  Pixel = {static_cast<int>(xy[0]), static_cast<int>(xy[1])};
  return true;
}
