/*
 * Supplies what curve-tracing tests share: curves and surfaces with hand-written derivatives, a
 * way to run the tracer on them, and checks of its output. A TestCurve pairs a function, whose
 * zero set is the curve, with its gradient; SphereCut makes one from a surface by measuring
 * distance to a centre. RunTrace feeds such a curve to the tracer and collects nodes and call
 * counts in a TraceResult. The checks then compare those nodes with the curve's own values and
 * with crossings found independently on a regular grid, so a missed branch shows up even if every
 * traced node is right.
 */
#include "TracerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

// Splits the flat node list into polylines at each node whose Start is 1. No piece is ever empty,
// which Densify relies on when it takes the first point of each.
std::vector<Polyline> TraceResult::Pieces() const {
  std::vector<Polyline> pieces;
  for (const TracedNode& node : Nodes) {
    // The empty check opens a piece even if the first node does not carry Start 1; without it,
    // back() would be called on an empty vector.
    if (node.Start == 1 || pieces.empty()) pieces.emplace_back();
    pieces.back().push_back(node.P);
  }
  return pieces;
}

// The callbacks write into the local result by reference, so they are valid only while this call
// runs. Exceptions thrown inside them are not caught here.
TraceResult RunTrace(const TestCurve& curve, const TraceSettings& settings) {
  TraceResult result;
  const auto countCall = [&](long& counter) {
    // Values and gradients are counted apart, each against the same limit: call number
    // RunawayCallCount still passes and the next one throws, which stops a trace that would
    // otherwise go on without end.
    if (++counter > RunawayCallCount) throw RunawayTrace{};
  };
  const TValueCallback value = [&](double& F, const TParameterPair& P) {
    countCall(result.ValueCalls);
    F = curve.f(P.u, P.v);
  };
  TGradientCallback gradient;
  // A curve without Grad leaves the callback empty, so the tracer is handed no gradient at all
  // rather than one that fails when called.
  if (curve.Grad) {
    gradient = [&](TParameterPair& Grad, double& F, const TParameterPair& P) {
      countCall(result.GradientCalls);
      Grad = curve.Grad(P.u, P.v);
      F = curve.f(P.u, P.v);
    };
  }
  const TNodeCallback addNode = [&](const TParameterPair& P, int Start) {
    result.Nodes.push_back({P, Start});
  };
  // One five-hundredth of the window's diagonal: a window 2 by 2 gives 2.83 / 500, about 0.0057.
  const double step =
      std::hypot(settings.B.u - settings.A.u, settings.B.v - settings.A.v) / 500;
  // The tracer is one shared object, so a setting left on it by another test, such as Workers,
  // would apply to this run too.
  ImplicitCurveLine.TraceCurve(settings.A, settings.B, settings.MinSpacing, step,
                               settings.GridCells, settings.SeedCells,
                               settings.Tolerance, addNode, gradient, value,
                               settings.SuggestFactor, settings.Proof);
  return result;
}

TestCurve Circle(double cu, double cv, double r) {
  return {"circle",
          [=](double u, double v) { return std::hypot(u - cu, v - cv) - r; },
          [=](double u, double v) {
            const double d = std::hypot(u - cu, v - cv);
            // The distance has no gradient at the centre, and dividing by d = 0 would give values
            // that are not a number.
            return d == 0 ? TParameterPair{0, 0}
                          : TParameterPair{(u - cu) / d, (v - cv) / d};
          }};
}

TestCurve Line(double a, double b, double c) {
  return {"line", [=](double u, double v) { return a * u + b * v - c; },
          [=](double, double) { return TParameterPair{a, b}; }};
}

// The semi-axis a lies at the given angle, in radians, to the u axis, and b at right angles to it.
// The function is -1 at the centre and 0 on the ellipse; it is not a distance, so its slope grows
// as the axes shrink.
TestCurve Ellipse(double cu, double cv, double a, double b, double angle) {
  const double c = std::cos(angle), s = std::sin(angle);
  // (x, y): the point in the ellipse's axes, in units of its semi-axes.
  const auto axes = [=](double u, double v) {
    return TParameterPair{((u - cu) * c + (v - cv) * s) / a, ((v - cv) * c - (u - cu) * s) / b};
  };
  return {"ellipse",
          [=](double u, double v) {
            const TParameterPair p = axes(u, v);
            return p.u * p.u + p.v * p.v - 1;
          },
          [=](double u, double v) {
            const TParameterPair p = axes(u, v);
            const double gx = 2 * p.u / a, gy = 2 * p.v / b;
            // The chain rule: gx and gy are the slopes along the ellipse's own axes, and this
            // turns them back to u and v, the inverse of the rotation in axes.
            return TParameterPair{gx * c - gy * s, gx * s + gy * c};
          }};
}

// The product is zero where either factor is, so both curves are traced as one. Both need a Grad,
// since it is called unchecked. Where the curves cross, both factors are 0 and so is the gradient.
// The lambdas hold copies of the curves, so the arguments may be temporaries.
TestCurve Product(const TestCurve& first, const TestCurve& second) {
  return {first.Name + " and " + second.Name,
          [=](double u, double v) { return first.f(u, v) * second.f(u, v); },
          [=](double u, double v) {
            const TParameterPair g1 = first.Grad(u, v), g2 = second.Grad(u, v);
            const double f1 = first.f(u, v), f2 = second.f(u, v);
            return TParameterPair{g1.u * f2 + f1 * g2.u, g1.v * f2 + f1 * g2.v};
          }};
}

// X is v times a vector that depends on u alone, so the v derivative ignores v, and the whole line
// v = 0 maps to the origin, where the u derivative vanishes. The polynomials are the Chebyshev
// T5(u) and T8(u) - 1: at u = 1 they are 1 and 0, giving X = (v, 0, v).
TestSurface StartUpSurface() {
  return {[](double u, double v) {
            const double u2 = u * u;
            return TVector{v * (16 * u2 * u2 * u - 20 * u2 * u + 5 * u),
                           v * (128 * u2 * u2 * u2 * u2 - 256 * u2 * u2 * u2 + 160 * u2 * u2 - 32 * u2), v};
          },
          [](double u, double v) {
            const double u2 = u * u;
            return TVector{v * (80 * u2 * u2 - 60 * u2 + 5),
                           v * (1024 * u2 * u2 * u2 * u - 1536 * u2 * u2 * u + 640 * u2 * u - 64 * u), 0};
          },
          [](double u, double) {
            const double u2 = u * u;
            return TVector{16 * u2 * u2 * u - 20 * u2 * u + 5 * u,
                           128 * u2 * u2 * u2 * u2 - 256 * u2 * u2 * u2 + 160 * u2 * u2 - 32 * u2, 1};
          }};
}

TestSurface Torus(double a, double b) {
  return {[=](double u, double v) {
            const double r = a + b * std::cos(v);
            return TVector{r * std::cos(u), r * std::sin(u), b * std::sin(v)};
          },
          [=](double u, double v) {
            const double r = a + b * std::cos(v);
            return TVector{-r * std::sin(u), r * std::cos(u), 0};
          },
          [=](double u, double v) {
            return TVector{-b * std::sin(v) * std::cos(u), -b * std::sin(v) * std::sin(u),
                           b * std::cos(v)};
          }};
}

TestSurface Waves(double amplitude, double k) {
  return {[=](double u, double v) { return TVector{u, v, amplitude * std::sin(k * u) * std::sin(k * v)}; },
          [=](double u, double v) { return TVector{1, 0, amplitude * k * std::cos(k * u) * std::sin(k * v)}; },
          [=](double u, double v) { return TVector{0, 1, amplitude * k * std::sin(k * u) * std::cos(k * v)}; }};
}

namespace {

TVector Minus(const TVector& a, const TVector& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Dot3(const TVector& a, const TVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// The zero set is where the surface meets the sphere of radius R about the surface point at
// Centre. The gradient projects the unit vector from the centre onto the surface's derivatives, so
// Xu and Xv must match X.
TestCurve SphereCut(const TestSurface& surface, const TParameterPair& Centre, double R) {
  const TVector C = surface.X(Centre.u, Centre.v);
  return {"sphere cut",
          [=](double u, double v) {
            const TVector D = Minus(surface.X(u, v), C);
            return std::sqrt(Dot3(D, D)) - R;
          },
          [=](double u, double v) {
            const TVector D = Minus(surface.X(u, v), C);
            const double d = std::sqrt(Dot3(D, D));
            if (d == 0) return TParameterPair{0, 0};
            return TParameterPair{Dot3(D, surface.Xu(u, v)) / d, Dot3(D, surface.Xv(u, v)) / d};
          }};
}

TestCurve StartUpSurfaceCut(double cu, double cv, double R) {
  TestCurve curve = SphereCut(StartUpSurface(), {cu, cv}, R);
  curve.Name = "start-up surface";
  return curve;
}

TStepFactorCallback SphereStepFactor(const TestSurface& surface, const TParameterPair& Centre) {
  const TVector C = surface.X(Centre.u, Centre.v);
  return [=](const TParameterPair& X, const TParameterPair& Q) {
    const TVector A = Minus(surface.X(X.u, X.v), C), B = Minus(surface.X(Q.u, Q.v), C);
    const double c = Dot3(A, B) / std::sqrt(Dot3(A, A) * Dot3(B, B));
    // Rounding can push c * c just above 1 for nearly parallel vectors; fabs keeps the root real.
    const double s = std::sqrt(std::fabs(1 - c * c));
    // If X or Q maps to the centre itself, c and s are not a number, the comparison is false and
    // the factor is 1.
    return s > 0 ? std::min(1.0 / 30 / s, 1.0) : 1.0;
  };
}

// Finds the parameter box around the grid vertices that lie inside the sphere or near it, then
// widens it by a cell. GridCells sets the spacing of the vertices tested here and is not copied
// into the returned settings.
TraceSettings SphereWindow(const TestSurface& surface, const TParameterPair& DomainLow,
                           const TParameterPair& DomainHigh, const TParameterPair& Centre,
                           double R, int GridCells) {
  const TVector C = surface.X(Centre.u, Centre.v);
  const double du = (DomainHigh.u - DomainLow.u) / GridCells;
  const double dv = (DomainHigh.v - DomainLow.v) / GridCells;
  const auto vertex = [&](int i, int j) { return surface.X(DomainLow.u + i * du, DomainLow.v + j * dv); };
  const auto distance = [](const TVector& a, const TVector& b) {
    const TVector D = Minus(a, b);
    return std::sqrt(Dot3(D, D));
  };
  // Half the longer diagonal of cell (a, b), between vertices a - 1, a and
  // b - 1, b; 0 for a cell beyond the grid.
  const auto halfDiagonal = [&](int a, int b) {
    // Lets border vertices ask for all four neighbours: vertex (0, 0) touches only cell (1, 1),
    // and the other three count as 0.
    if (a < 1 || a > GridCells || b < 1 || b > GridCells) return 0.0;
    return std::max(distance(vertex(a - 1, b - 1), vertex(a, b)),
                    distance(vertex(a - 1, b), vertex(a, b - 1))) / 2;
  };
  TraceSettings settings;
  // The box starts inside out, so the first vertex that passes sets both corners.
  settings.A = {1e10, 1e10};
  settings.B = {-1e10, -1e10};
  for (int i = 0; i <= GridCells; ++i) {
    for (int j = 0; j <= GridCells; ++j) {
      // Vertex i lies between cells i and i + 1, hence these four. The largest half diagonal
      // allows for the sphere passing through a neighbouring cell without enclosing the vertex.
      const double reach = std::max({halfDiagonal(i, j), halfDiagonal(i + 1, j), halfDiagonal(i, j + 1),
                                     halfDiagonal(i + 1, j + 1)});
      // Written as a negated "less than" so that a distance that is not a number skips the vertex
      // too.
      if (!(distance(vertex(i, j), C) < R + reach)) continue;
      const double u = DomainLow.u + i * du, v = DomainLow.v + j * dv;
      settings.A = {std::min(settings.A.u, u), std::min(settings.A.v, v)};
      settings.B = {std::max(settings.B.u, u), std::max(settings.B.v, v)};
    }
  }
  // The extra cell leaves room around the cut, and the clamp keeps the window in the domain: with
  // du = 0.05 and a domain from -1, a lowest vertex at -0.3 gives -0.35, while one at -1 stays
  // there.
  settings.A = {std::max(DomainLow.u, settings.A.u - du), std::max(DomainLow.v, settings.A.v - dv)};
  settings.B = {std::min(DomainHigh.u, settings.B.u + du), std::min(DomainHigh.v, settings.B.v + dv)};
  settings.SuggestFactor = SphereStepFactor(surface, Centre);
  return settings;
}

// Gives a reference independent of the tracer: the points where f changes sign along the edges of
// an n by n grid, placed by linear interpolation. A loop that lies within one cell and crosses no
// edge leaves no point. The points come in grid order, not along the curve.
std::vector<TParameterPair> MarchingSquaresPoints(const TestCurve& curve,
                                                  const TraceSettings& settings,
                                                  int n) {
  const double du = (settings.B.u - settings.A.u) / n;
  const double dv = (settings.B.v - settings.A.v) / n;
  std::vector<double> values((n + 1) * (n + 1));
  const auto at = [&](int i, int j) -> double& { return values[i * (n + 1) + j]; };
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j)
      at(i, j) = curve.f(settings.A.u + i * du, settings.A.v + j * dv);

  std::vector<TParameterPair> points;
  const auto crossing = [&](double f0, double f1, TParameterPair p0,
                            TParameterPair p1) {
    // Zero counts as positive, so an edge that passes this test has f0 and f1 unequal and the
    // division below is defined. With f0 = -1 and f1 = 3, t is 0.25.
    if ((f0 < 0) == (f1 < 0)) return;
    const double t = f0 / (f0 - f1);
    points.push_back({p0.u + t * (p1.u - p0.u), p0.v + t * (p1.v - p0.v)});
  };
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const TParameterPair p{settings.A.u + i * du, settings.A.v + j * dv};
      // Each vertex handles only the edges leading to higher i and j, so no edge is visited twice;
      // the last row and column have none beyond them.
      if (i < n) crossing(at(i, j), at(i + 1, j), p, {p.u + du, p.v});
      if (j < n) crossing(at(i, j), at(i, j + 1), p, {p.u, p.v + dv});
    }
  }
  return points;
}

// Fills the segments between nodes with points no more than spacing apart, so that distance to the
// points stands in for distance to the polyline. Pieces must not be empty and spacing must be
// positive. Nothing is added between one piece and the next.
std::vector<TParameterPair> Densify(const std::vector<Polyline>& pieces,
                                    double spacing) {
  std::vector<TParameterPair> points;
  for (const Polyline& piece : pieces) {
    points.push_back(piece.front());
    for (size_t i = 1; i < piece.size(); ++i) {
      const TParameterPair a = piece[i - 1], b = piece[i];
      // A segment 0.25 long at spacing 0.1 gets ceil(2.5) = 3 parts. Two coinciding nodes would
      // get 0, so the minimum of 1 keeps the end point.
      const int parts =
          std::max(1, static_cast<int>(std::ceil(std::hypot(b.u - a.u, b.v - a.v) / spacing)));
      // Starts at 1 because the segment's first point was added as the end of the previous one, or
      // as the piece's front.
      for (int k = 1; k <= parts; ++k) {
        const double t = static_cast<double>(k) / parts;
        points.push_back({a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)});
      }
    }
  }
  return points;
}

namespace {

// Buckets of points, each `size` wide, for nearest-point queries within size.
class PointBuckets {
 public:
  PointBuckets(const std::vector<TParameterPair>& points, double size) : Size(size) {
    for (const TParameterPair& p : points) Buckets[Key(Index(p.u), Index(p.v))].push_back(p);
  }

  // Looks only at the point's bucket and its eight neighbours, which is enough as long as radius
  // does not exceed Size; a larger radius could miss points.
  bool AnyWithin(const TParameterPair& p, double radius) const {
    const std::int64_t iu = Index(p.u), iv = Index(p.v);
    for (std::int64_t a = iu - 1; a <= iu + 1; ++a) {
      for (std::int64_t b = iv - 1; b <= iv + 1; ++b) {
        const auto found = Buckets.find(Key(a, b));
        if (found == Buckets.end()) continue;
        for (const TParameterPair& q : found->second)
          if (std::hypot(q.u - p.u, q.v - p.v) <= radius) return true;
      }
    }
    return false;
  }

 private:
  // floor, not a plain cast, keeps buckets equally wide across zero: a cast would put -0.3 and 0.3
  // in the same bucket 0.
  std::int64_t Index(double x) const { return static_cast<std::int64_t>(std::floor(x / Size)); }
  // Different pairs can share a key, as (0, 1000003) and (1, 0) do. That only adds candidates to a
  // bucket, since AnyWithin measures the true distance.
  static std::int64_t Key(std::int64_t a, std::int64_t b) { return a * 1'000'003 + b; }

  double Size;
  std::unordered_map<std::int64_t, std::vector<TParameterPair>> Buckets;
};

}  // namespace

// Buckets as wide as the radius meet AnyWithin's condition, so radius must be positive. The order
// of from is kept, and if to is empty all of from is returned.
std::vector<TParameterPair> PointsFartherThan(
    const std::vector<TParameterPair>& from, const std::vector<TParameterPair>& to,
    double radius) {
  const PointBuckets buckets(to, radius);
  std::vector<TParameterPair> far;
  for (const TParameterPair& p : from)
    if (!buckets.AnyWithin(p, radius)) far.push_back(p);
  return far;
}

// Applies the tracer's cap on grid cells, so tolerances follow the grid in use and not a larger
// request. The longer side counts: 2 by 1 on 400 cells, if the cap allows them, gives 0.005.
double MapCellSize(const TraceSettings& settings) {
  const int cells = std::min(settings.GridCells, TImplicitCurveLine::MaxGridCells);
  return std::max(settings.B.u - settings.A.u, settings.B.v - settings.A.v) / cells;
}

// The distance to the nearest side for a point in the window, 0 on its border and negative
// outside.
double InsideMargin(const TParameterPair& P, const TraceSettings& settings) {
  return std::min({P.u - settings.A.u, settings.B.u - P.u, P.v - settings.A.v,
                   settings.B.v - P.v});
}

// Uses non-fatal expectations, so each bad node is reported. A trace without nodes passes;
// ExpectTracedWhole is what notices missing branches.
void ExpectInsideAndOnCurve(const TraceResult& trace, const TestCurve& curve,
                            const TraceSettings& settings) {
  for (const TracedNode& node : trace.Nodes) {
    EXPECT_GE(InsideMargin(node.P, settings), 0)
        << curve.Name << ": (" << node.P.u << ", " << node.P.v << ") is outside";
    const double f = curve.f(node.P.u, node.P.v);
    EXPECT_LT(std::fabs(f), OnCurveResidual)
        << curve.Name << ": f = " << f << " at (" << node.P.u << ", " << node.P.v << ")";
  }
}

void ExpectTracedWhole(const TraceResult& trace, const TestCurve& curve,
                       const TraceSettings& settings, int ReferenceCells, const TraceSettings* Domain) {
  ExpectInsideAndOnCurve(trace, curve, settings);
  const double cell = MapCellSize(settings);
  // With a Domain, the reference points come from that larger area while the cell size stays the
  // window's, so a window that cuts off part of the curve fails as well.
  const TraceSettings& reference = Domain ? *Domain : settings;
  // Tests one direction only, from reference to trace; stray nodes are left to the check above.
  // Filling in at a quarter cell keeps long steps between nodes from counting as gaps within the
  // two-cell radius.
  const auto missed = PointsFartherThan(MarchingSquaresPoints(curve, reference, ReferenceCells),
                                        Densify(trace.Pieces(), cell / 4), 2 * cell);
  // A reference without any points passes too, so the curve must cross the reference grid for this
  // to prove anything.
  EXPECT_TRUE(missed.empty()) << curve.Name << ": " << missed.size()
                              << " reference points untraced, first at ("
                              << (missed.empty() ? 0 : missed[0].u) << ", "
                              << (missed.empty() ? 0 : missed[0].v) << ")";
}

// The callbacks capture the surface by value, so the search can outlive the argument. Jet must
// agree with Point, and both read the same X here.
TCriticalRadiiSearch SearchOn(const TestSurface& surface, TParameterPair low, TParameterPair high, TVector centre,
                              int cells) {
  TCriticalRadiiSearch search;
  search.Point = [=](const TParameterPair& P) { return surface.X(P.u, P.v); };
  search.Jet = [=](const TParameterPair& P) {
    return TSurfaceJet{surface.X(P.u, P.v), surface.Xu(P.u, P.v), surface.Xv(P.u, P.v)};
  };
  search.Centre = centre;
  search.Low = low;
  search.High = high;
  search.CellsU = search.CellsV = cells;
  return search;
}
