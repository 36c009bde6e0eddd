#include "TracerFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

std::vector<Polyline> TraceResult::Pieces() const {
  std::vector<Polyline> pieces;
  for (const TracedNode& node : Nodes) {
    if (node.Start == 1 || pieces.empty()) pieces.emplace_back();
    pieces.back().push_back(node.P);
  }
  return pieces;
}

TraceResult RunTrace(const TestCurve& curve, const TraceSettings& settings) {
  TraceResult result;
  const auto countCall = [&](long& counter) {
    if (++counter > RunawayCallCount) throw RunawayTrace{};
  };
  const TValueCallback value = [&](double& F, const TParameterPair& P) {
    countCall(result.ValueCalls);
    F = curve.f(P.u, P.v);
  };
  TGradientCallback gradient;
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
  const double step =
      std::hypot(settings.B.u - settings.A.u, settings.B.v - settings.A.v) / 500;
  ImplicitCurveLine.TraceCurve(settings.A, settings.B, settings.MinSpacing, step,
                               settings.GridCells, settings.SeedCells,
                               settings.Tolerance, addNode, gradient, value,
                               settings.SuggestFactor);
  return result;
}

TestCurve Circle(double cu, double cv, double r) {
  return {"circle",
          [=](double u, double v) { return std::hypot(u - cu, v - cv) - r; },
          [=](double u, double v) {
            const double d = std::hypot(u - cu, v - cv);
            return d == 0 ? TParameterPair{0, 0}
                          : TParameterPair{(u - cu) / d, (v - cv) / d};
          }};
}

TestCurve Line(double a, double b, double c) {
  return {"line", [=](double u, double v) { return a * u + b * v - c; },
          [=](double, double) { return TParameterPair{a, b}; }};
}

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
    if ((f0 < 0) == (f1 < 0)) return;
    const double t = f0 / (f0 - f1);
    points.push_back({p0.u + t * (p1.u - p0.u), p0.v + t * (p1.v - p0.v)});
  };
  for (int i = 0; i <= n; ++i) {
    for (int j = 0; j <= n; ++j) {
      const TParameterPair p{settings.A.u + i * du, settings.A.v + j * dv};
      if (i < n) crossing(at(i, j), at(i + 1, j), p, {p.u + du, p.v});
      if (j < n) crossing(at(i, j), at(i, j + 1), p, {p.u, p.v + dv});
    }
  }
  return points;
}

std::vector<TParameterPair> Densify(const std::vector<Polyline>& pieces,
                                    double spacing) {
  std::vector<TParameterPair> points;
  for (const Polyline& piece : pieces) {
    points.push_back(piece.front());
    for (size_t i = 1; i < piece.size(); ++i) {
      const TParameterPair a = piece[i - 1], b = piece[i];
      const int parts =
          std::max(1, static_cast<int>(std::ceil(std::hypot(b.u - a.u, b.v - a.v) / spacing)));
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
  std::int64_t Index(double x) const { return static_cast<std::int64_t>(std::floor(x / Size)); }
  static std::int64_t Key(std::int64_t a, std::int64_t b) { return a * 1'000'003 + b; }

  double Size;
  std::unordered_map<std::int64_t, std::vector<TParameterPair>> Buckets;
};

}  // namespace

std::vector<TParameterPair> PointsFartherThan(
    const std::vector<TParameterPair>& from, const std::vector<TParameterPair>& to,
    double radius) {
  const PointBuckets buckets(to, radius);
  std::vector<TParameterPair> far;
  for (const TParameterPair& p : from)
    if (!buckets.AnyWithin(p, radius)) far.push_back(p);
  return far;
}

double MapCellSize(const TraceSettings& settings) {
  const int cells = std::min(settings.GridCells, TImplicitCurveLine::MaxGridCells);
  return std::max(settings.B.u - settings.A.u, settings.B.v - settings.A.v) / cells;
}

double InsideMargin(const TParameterPair& P, const TraceSettings& settings) {
  return std::min({P.u - settings.A.u, settings.B.u - P.u, P.v - settings.A.v,
                   settings.B.v - P.v});
}
