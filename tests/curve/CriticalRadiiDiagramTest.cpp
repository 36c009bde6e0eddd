// The diagram of the critical radii over a family of cuts, held against
// families whose critical radii are known in closed form (the plane, the
// torus, the ellipsoid's evolute), against Morse's count and the continuity
// of the critical values on random families, and against members that
// cannot be evaluated.
#include "CriticalRadiiDiagram.h"
#include "ParameterPairs.h"
#include "TracerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr double pi = std::numbers::pi;
using Kind = TCriticalRadiusKind;

TestSurface Plane() {
  return {[](double u, double v) { return TVector{u, v, 0}; }, [](double, double) { return TVector{1, 0, 0}; },
          [](double, double) { return TVector{0, 1, 0}; }};
}

// Semi-axes a along x, b along y, c along z; u the longitude, v the
// latitude.
TestSurface Ellipsoid(double a, double b, double c) {
  return {[=](double u, double v) { return TVector{a * std::cos(v) * std::cos(u), b * std::cos(v) * std::sin(u), c * std::sin(v)}; },
          [=](double u, double v) { return TVector{-a * std::cos(v) * std::sin(u), b * std::cos(v) * std::cos(u), 0}; },
          [=](double u, double v) {
            return TVector{-a * std::sin(v) * std::cos(u), -b * std::sin(v) * std::sin(u), c * std::cos(v)};
          }};
}

// The centre walking over the surface: along u at v fixed, or along v at u
// fixed.
TCriticalRadiiFamily CentreWalk(const TestSurface& surface, TParameterPair low, TParameterPair high, bool alongU,
                                double fixed, double from, double to, int samples, int cells = 40) {
  TCriticalRadiiFamily family;
  family.From = from;
  family.To = to;
  family.Samples = samples;
  family.Lanes = 8;
  family.SearchAt = [=](double value, unsigned) {
    const TVector C = alongU ? surface.X(value, fixed) : surface.X(fixed, value);
    return SearchOn(surface, low, high, C, cells);
  };
  return family;
}

// The points of the diagram at sample k.
std::vector<TDiagramPoint> PointsAt(const TCriticalRadiiDiagram& diagram, int k) {
  std::vector<TDiagramPoint> points;
  for (const TDiagramCurve& curve : diagram.Curves)
    for (const TDiagramPoint& point : curve.Points)
      if (point.Sample == k) points.push_back(point);
  return points;
}

bool Interior(Kind kind) { return kind == Kind::Minimum || kind == Kind::Maximum || kind == Kind::Saddle; }

}  // namespace

// The plane (u, v, 0) over [0, 1]^2 from its point (c, 0.6): the minimum at
// the centre, the feet on the four edges at radii c, 1 - c, 0.6 and 0.4, and
// the four corners at hypot of their offsets. Each is one curve through the
// whole family, and the edge feet keep their kind.
TEST(CriticalRadiiDiagram, PlaneWithTheCentreMovingAlongU) {
  const TestSurface plane = Plane();
  const double b = 0.6;
  const TCriticalRadiiDiagram diagram = BuildCriticalRadiiDiagram(
      CentreWalk(plane, {0, 0}, {1, 1}, true, b, 0.1, 0.9, 17), &WorkerPool::Shared());
  ASSERT_EQ(diagram.Values.size(), 17u);
  EXPECT_TRUE(diagram.Gaps.empty());
  EXPECT_TRUE(diagram.Events.empty());
  ASSERT_EQ(diagram.Curves.size(), 9u);
  for (const TDiagramCurve& curve : diagram.Curves) {
    ASSERT_EQ(curve.Points.size(), 17u);
    for (const TDiagramPoint& point : curve.Points) {
      const double c = diagram.Values[point.Sample];
      const TParameterPair& P = point.Row.UV;
      EXPECT_EQ(point.Row.Kind, curve.Points.front().Row.Kind);
      // The distance from (c, b) to the point, whatever it is, and where it
      // must be for its kind.
      EXPECT_NEAR(point.Row.Radius, std::hypot(P.u - c, P.v - b), 1e-9);
      switch (point.Row.Kind) {
        case Kind::Minimum:
          EXPECT_NEAR(point.Row.Radius, 0, 1e-9);
          break;
        case Kind::EdgeMinimum: {
          const bool side = P.u == 0 || P.u == 1;
          EXPECT_NEAR(side ? P.v : P.u, side ? b : c, 1e-7);
          break;
        }
        case Kind::Corner:
          EXPECT_TRUE((P.u == 0 || P.u == 1) && (P.v == 0 || P.v == 1));
          break;
        default:
          ADD_FAILURE() << "kind " << static_cast<int>(point.Row.Kind);
      }
    }
  }
}

// The torus of radii 2 and 1 with its centre at (0, v0) walking once round
// the tube. The normal lines through the centre meet the core circle at
// (2, 0, 0) and (-2, 0, 0) only, so the critical points lie on the two tube
// circles u = 0 and u = pi: the centre itself (0, minimum), its antipode
// (2, a saddle), and on the far circle D - 1 (a saddle) and D + 1 (the
// maximum), D the distance from the centre to (-2, 0, 0). Each curve keeps
// to one of these, even where the saddles' radii cross at v0 = pi.
TEST(CriticalRadiiDiagram, TorusWithTheCentreWalkingRoundTheTube) {
  const TestSurface torus = Torus(2, 1);
  const int samples = 61;
  const TCriticalRadiiDiagram diagram =
      BuildCriticalRadiiDiagram(CentreWalk(torus, {-pi, -pi}, {pi, pi}, false, 0, 0, 2 * pi, samples), &WorkerPool::Shared());
  EXPECT_TRUE(diagram.Gaps.empty());
  const auto D = [](double v0) { return std::hypot(4 + std::cos(v0), std::sin(v0)); };
  const std::function<double(double)> radii[] = {
      [](double) { return 0.0; }, [](double) { return 2.0; }, [&](double v0) { return D(v0) - 1; },
      [&](double v0) { return D(v0) + 1; }};
  const Kind kinds[] = {Kind::Minimum, Kind::Saddle, Kind::Saddle, Kind::Maximum};
  for (int k = 0; k < samples; ++k) {
    SCOPED_TRACE(::testing::Message() << "v0 = " << diagram.Values[k]);
    std::vector<double> found, expected;
    for (const TDiagramPoint& point : PointsAt(diagram, k))
      if (Interior(point.Row.Kind)) found.push_back(point.Row.Radius);
    for (const auto& radius : radii) expected.push_back(radius(diagram.Values[k]));
    std::ranges::sort(found);
    std::ranges::sort(expected);
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t j = 0; j < found.size(); ++j) EXPECT_NEAR(found[j], expected[j], 1e-7);
  }
  // A curve of interior points follows one closed form all its way.
  for (const TDiagramCurve& curve : diagram.Curves) {
    if (!Interior(curve.Points.front().Row.Kind)) continue;
    const TDiagramPoint& first = curve.Points.front();
    int which = -1;
    for (int j = 0; j < 4; ++j) {
      if (kinds[j] == first.Row.Kind && std::fabs(radii[j](diagram.Values[first.Sample]) - first.Row.Radius) < 1e-7)
        which = j;
    }
    ASSERT_GE(which, 0);
    for (const TDiagramPoint& point : curve.Points) {
      EXPECT_EQ(point.Row.Kind, kinds[which]);
      EXPECT_NEAR(point.Row.Radius, radii[which](diagram.Values[point.Sample]), 1e-7)
          << "curve of kind " << which << " at v0 = " << diagram.Values[point.Sample];
    }
  }
  // The maximum never leaves the seam u = pi: one curve holds it throughout.
  EXPECT_TRUE(std::ranges::any_of(diagram.Curves, [&](const TDiagramCurve& curve) {
    return curve.Points.front().Row.Kind == Kind::Maximum && static_cast<int>(curve.Points.size()) == samples;
  }));
}

// The centre walking round the torus's hole from seam to seam: the point
// nearest to it across the seam u = pi, an edge minimum of the rectangle,
// becomes the centre's own minimum where the centre reaches the seam at
// either end. Either name is right for one point of space, and no change of
// kind is marked.
TEST(CriticalRadiiDiagram, APointOnAPeriodicSeamKeepsItsKind) {
  const TCriticalRadiiDiagram diagram = BuildCriticalRadiiDiagram(
      CentreWalk(Torus(2, 1), {-pi, -pi}, {pi, pi}, true, 0.2, -3.14159, 3.14159, 200), &WorkerPool::Shared());
  EXPECT_TRUE(diagram.Gaps.empty());
  for (const TDiagramEvent& event : diagram.Events)
    EXPECT_NE(event.Kind, TDiagramEventKind::KindChange) << "at " << event.Value << ", radius " << event.Radius;
}

// Where the torus's critical radii cross 3 as its centre walks round the
// tube: the saddle's D - 1 is 3 where cos v0 = -1/8; and at every crossing
// the member's own critical radii, searched afresh, hold 3.
TEST(CriticalRadiiDiagram, TorusRadiiCrossAGivenRadius) {
  const TestSurface torus = Torus(2, 1);
  const TCriticalRadiiFamily family = CentreWalk(torus, {-pi, -pi}, {pi, pi}, false, 0, -pi, pi, 41);
  const TCriticalRadiiDiagram diagram = BuildCriticalRadiiDiagram(family, &WorkerPool::Shared());
  const std::vector<double> crossings = RadiusCrossings(family, diagram, 3);
  EXPECT_TRUE(std::ranges::is_sorted(crossings));
  for (double v0 : {-std::acos(-1.0 / 8), std::acos(-1.0 / 8)}) {
    EXPECT_TRUE(std::ranges::any_of(crossings, [&](double c) { return std::fabs(c - v0) < 1e-7; })) << v0;
  }
  for (double c : crossings) {
    const std::vector<TCriticalRadius> rows = FindCriticalRadii(family.SearchAt(c, 0), nullptr);
    EXPECT_TRUE(std::ranges::any_of(rows, [](const TCriticalRadius& row) { return std::fabs(row.Radius - 3) < 1e-6; }))
        << "at " << c;
  }
}

// The ellipsoid of semi-axes 2, 3, 1 with its centre walking up the meridian
// u = 0, in the plane of the ellipse x^2/4 + z^2 = 1. Inside the evolute of
// that ellipse four of its normals pass through the centre, outside two: as
// the centre crosses the evolute a minimum and a saddle die together (the
// ellipsoid is wide enough along y for the pair to be a minimum and a saddle
// on it, not only on the ellipse). The evolute is (3/2 cos^3 t, -3 sin^3 t);
// where it crosses the ellipse is where the pair must die.
TEST(CriticalRadiiDiagram, EllipsoidPairDiesWhereTheCentreCrossesTheEvolute) {
  const double a = 2, b = 3, c = 1;
  const double k = a * a - c * c;
  const auto outside = [&](double t) {
    return std::pow(k / (a * a) * std::pow(std::cos(t), 3), 2) + std::pow(k / (c * c) * std::pow(std::sin(t), 3), 2) - 1;
  };
  double low = 0, high = pi / 2;
  for (int i = 0; i < 200; ++i) (outside((low + high) / 2) < 0 ? low : high) = (low + high) / 2;
  const double t = (low + high) / 2;
  const double crossing = std::atan2(-k / c * std::pow(std::sin(t), 3) / c, k / a * std::pow(std::cos(t), 3) / a);

  const TCriticalRadiiDiagram diagram = BuildCriticalRadiiDiagram(
      CentreWalk(Ellipsoid(a, b, c), {-pi, -pi / 2}, {pi, pi / 2}, false, 0, -1.45, -1.1, 36), &WorkerPool::Shared());
  EXPECT_TRUE(diagram.Gaps.empty());
  std::vector<TDiagramEvent> deaths;
  for (const TDiagramEvent& event : diagram.Events) {
    EXPECT_NE(event.Kind, TDiagramEventKind::Birth);
    if (event.Kind == TDiagramEventKind::Death) deaths.push_back(event);
  }
  ASSERT_EQ(deaths.size(), 1u);
  EXPECT_NEAR(deaths[0].Value, crossing, 1e-7);
  const Kind ends[] = {diagram.Curves[deaths[0].Curve].Points.back().Row.Kind,
                       diagram.Curves[deaths[0].Partner].Points.back().Row.Kind};
  EXPECT_TRUE(std::ranges::count(ends, Kind::Minimum) == 1 && std::ranges::count(ends, Kind::Saddle) == 1);
}

namespace {

// A random graph z = h(u, v) over [-1, 1]^2: a few waves of random
// direction, frequency and phase.
TestSurface RandomGraph(std::mt19937& random) {
  struct Wave {
    double A, ku, kv, phase;
  };
  std::uniform_real_distribution<double> amplitude(0.1, 0.3), frequency(-6, 6), phase(0, 2 * pi);
  std::vector<Wave> waves(3);
  for (Wave& w : waves) w = {amplitude(random), frequency(random), frequency(random), phase(random)};
  const auto sum = [waves](double u, double v, int derivative) {
    double z = 0;
    for (const Wave& w : waves) {
      const double angle = w.ku * u + w.kv * v + w.phase;
      z += derivative == 0 ? w.A * std::sin(angle) : w.A * (derivative == 1 ? w.ku : w.kv) * std::cos(angle);
    }
    return z;
  };
  return {[=](double u, double v) { return TVector{u, v, sum(u, v, 0)}; },
          [=](double u, double v) { return TVector{1, 0, sum(u, v, 1)}; },
          [=](double u, double v) { return TVector{0, 1, sum(u, v, 2)}; }};
}

// Morse's count on a rectangle, which is 1: minima - saddles + maxima
// inside, +1 for an edge minimum and -1 for an edge maximum where f rises
// into the rectangle, +1 for a corner that is a minimum of f on it.
int MorseCount(const std::vector<TDiagramPoint>& points, const TestSurface& surface, const TVector& C,
               const TParameterPair& low, const TParameterPair& high) {
  const auto f = [&](const TParameterPair& P) { return SquaredDistance(surface.X(P.u, P.v), C) / 2; };
  int sum = 0;
  for (const TDiagramPoint& point : points) {
    const TParameterPair& P = point.Row.UV;
    const TParameterPair inward{P.u == low.u ? 1.0 : P.u == high.u ? -1.0 : 0.0,
                                P.v == low.v ? 1.0 : P.v == high.v ? -1.0 : 0.0};
    const TVector X = surface.X(P.u, P.v);
    const TParameterPair gradient{DotOfDifference(X, C, surface.Xu(P.u, P.v)), DotOfDifference(X, C, surface.Xv(P.u, P.v))};
    switch (point.Row.Kind) {
      case Kind::Minimum:
      case Kind::Maximum:
        ++sum;
        break;
      case Kind::Saddle:
        --sum;
        break;
      case Kind::Corner: {
        const double h = 1e-4;
        sum += f(P + TParameterPair{h * inward.u, 0}) > f(P) && f(P + TParameterPair{0, h * inward.v}) > f(P);
        break;
      }
      case Kind::EdgeMinimum:
      case Kind::EdgeMaximum:
        if (Dot(gradient, inward) > 0) sum += point.Row.Kind == Kind::EdgeMinimum ? 1 : -1;
        break;
      case Kind::Singular:
        ADD_FAILURE() << "a graph has no singular point";
    }
  }
  return sum;
}

bool MarkedEnd(const TCriticalRadiiDiagram& diagram, int curve, TDiagramEventKind kind) {
  return std::ranges::any_of(diagram.Events, [&](const TDiagramEvent& event) {
    return event.Kind == kind && (event.Curve == curve || event.Partner == curve);
  });
}

}  // namespace

// On random graphs with the centre walking along u or v: Morse's count holds
// at every sample farther than a step from a birth or a death; a curve of
// interior points starts or ends inside the family only as one of a marked
// pair born or dying, at the rectangle's edge, or within a step of a marked
// event (where the pair's other point was lost a sample early); and no curve
// jumps from one point to another: a critical value of
// the distance moves no more than the centre does (the derivative of a
// critical value by the centre is the unit vector from the point to it).
TEST(CriticalRadiiDiagram, StructureOnRandomFamilies) {
  std::mt19937 random(36);
  std::uniform_real_distribution<double> fixed(-0.7, 0.7);
  const TParameterPair low{-1, -1}, high{1, 1};
  const int samples = 41, cells = 40;
  const double edgeCells = 2;
  std::size_t events = 0;
  int counted = 0;
  for (int family = 0; family < 16; ++family) {
    const TestSurface surface = RandomGraph(random);
    const bool alongU = family % 2 == 0;
    const double other = fixed(random);
    SCOPED_TRACE(::testing::Message() << "family " << family << (alongU ? " along u at v = " : " along v at u = ") << other);
    const TCriticalRadiiDiagram diagram = BuildCriticalRadiiDiagram(
        CentreWalk(surface, low, high, alongU, other, -0.8, 0.8, samples, cells), &WorkerPool::Shared());
    ASSERT_TRUE(diagram.Gaps.empty());
    const auto centre = [&](int k) {
      const double value = diagram.Values[k];
      return alongU ? surface.X(value, other) : surface.X(other, value);
    };
    // Within a step of a birth or a death the two points of the pair may lie
    // within a cell, where one of them can be lost a sample early.
    const double step = diagram.Values[1] - diagram.Values[0];
    const auto nearEvent = [&](int k) {
      return std::ranges::any_of(
          diagram.Events, [&](const TDiagramEvent& event) { return std::fabs(event.Value - diagram.Values[k]) < step; });
    };
    for (int k = 0; k < samples; ++k) {
      if (nearEvent(k)) continue;
      ++counted;
      EXPECT_EQ(MorseCount(PointsAt(diagram, k), surface, centre(k), low, high), 1) << "at " << diagram.Values[k];
    }
    const double cell = (high.u - low.u) / cells;
    for (int c = 0; c < static_cast<int>(diagram.Curves.size()); ++c) {
      const auto& points = diagram.Curves[c].Points;
      for (std::size_t j = 1; j < points.size(); ++j) {
        const double moved = Distance(centre(points[j].Sample), centre(points[j - 1].Sample));
        EXPECT_LE(std::fabs(points[j].Row.Radius - points[j - 1].Row.Radius), moved * (1 + 1e-6) + 1e-9)
            << "curve " << c << " at " << diagram.Values[points[j].Sample];
      }
      if (!Interior(points.front().Row.Kind)) continue;
      const auto nearEdge = [&](const TParameterPair& P) {
        return std::min({P.u - low.u, high.u - P.u, P.v - low.v, high.v - P.v}) <= edgeCells * cell;
      };
      if (points.front().Sample > 0 && !nearEdge(points.front().Row.UV) && !nearEvent(points.front().Sample)) {
        EXPECT_TRUE(MarkedEnd(diagram, c, TDiagramEventKind::Birth)) << "curve " << c << " starts unmarked";
      }
      if (points.back().Sample < samples - 1 && !nearEdge(points.back().Row.UV) && !nearEvent(points.back().Sample)) {
        EXPECT_TRUE(MarkedEnd(diagram, c, TDiagramEventKind::Death)) << "curve " << c << " ends unmarked";
      }
    }
    events += diagram.Events.size();
  }
  // The families are rich enough to have pairs born and dying.
  EXPECT_GE(events, 4u) << events;
  EXPECT_GE(counted, samples * 16 / 2) << "most samples lie away from the events";
}

namespace {

// Hills whose height p scales: z = p sin(3u) cos(2v) over [-1, 1]^2, from a
// centre fixed in space. Fail says how a member inside the overflow band
// 0.4 < p < 0.6 fails: the surface throws, or gives a number beyond range.
TCriticalRadiiFamily HillsOfHeight(bool throwing, int samples, unsigned lanes) {
  TCriticalRadiiFamily family;
  family.From = 0;
  family.To = 1;
  family.Samples = samples;
  family.Lanes = lanes;
  family.SearchAt = [throwing](double p, unsigned) {
    const bool overflow = p > 0.4 && p < 0.6;
    TestSurface hills{[=](double u, double v) {
                        if (overflow && throwing) throw std::overflow_error("Floating point overflow");
                        const double z = overflow ? HUGE_VAL : p * std::sin(3 * u) * std::cos(2 * v);
                        return TVector{u, v, z};
                      },
                      [](double, double) { return TVector{1, 0, 0}; }, [](double, double) { return TVector{0, 1, 0}; }};
    hills.Xu = [=](double u, double v) { return TVector{1, 0, 3 * p * std::cos(3 * u) * std::cos(2 * v)}; };
    hills.Xv = [=](double u, double v) { return TVector{0, 1, -2 * p * std::sin(3 * u) * std::sin(2 * v)}; };
    return SearchOn(hills, {-1, -1}, {1, 1}, {0.1, 0.2, 0.5}, 30);
  };
  return family;
}

}  // namespace

// Members that cannot be evaluated are gaps with the surface's message; no
// curve runs across a gap, and the members on either side are whole.
TEST(CriticalRadiiDiagram, MembersThatFailAreGaps) {
  const struct {
    bool Throwing;
    const char* Message;
  } cases[] = {{true, "Floating point overflow"}, {false, "The surface is not finite at u = -1, v = -1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    const TCriticalRadiiDiagram diagram = BuildCriticalRadiiDiagram(HillsOfHeight(c.Throwing, 21, 1), &WorkerPool::Shared());
    std::vector<int> expected;
    for (int k = 0; k < 21; ++k)
      if (diagram.Values[k] > 0.4 && diagram.Values[k] < 0.6) expected.push_back(k);
    std::vector<int> gaps;
    for (const TDiagramGap& gap : diagram.Gaps) {
      gaps.push_back(gap.Sample);
      EXPECT_EQ(gap.Message, c.Message);
    }
    EXPECT_EQ(gaps, expected);
    for (const TDiagramCurve& curve : diagram.Curves) {
      const bool before = curve.Points.front().Sample < expected.front();
      EXPECT_EQ(before, curve.Points.back().Sample < expected.front());
    }
    for (int k = 0; k < 21; ++k) {
      const bool gap = std::ranges::count(expected, k) > 0;
      EXPECT_EQ(PointsAt(diagram, k).empty(), gap) << "at " << diagram.Values[k];
    }
  }
}

// The members shared out among threads, one lane each, give the diagram of
// one thread; a progress that says stop cancels it.
TEST(CriticalRadiiDiagram, LanesAndCancelling) {
  const TCriticalRadiiDiagram alone = BuildCriticalRadiiDiagram(HillsOfHeight(true, 31, 1), nullptr);
  const TCriticalRadiiDiagram shared = BuildCriticalRadiiDiagram(HillsOfHeight(true, 31, 4), &WorkerPool::Shared());
  ASSERT_EQ(shared.Curves.size(), alone.Curves.size());
  for (std::size_t c = 0; c < alone.Curves.size(); ++c) {
    ASSERT_EQ(shared.Curves[c].Points.size(), alone.Curves[c].Points.size());
    for (std::size_t j = 0; j < alone.Curves[c].Points.size(); ++j)
      EXPECT_EQ(shared.Curves[c].Points[j].Row.Radius, alone.Curves[c].Points[j].Row.Radius);
  }
  EXPECT_EQ(shared.Events.size(), alone.Events.size());

  int told = 0;
  const TCriticalRadiiDiagram cancelled = BuildCriticalRadiiDiagram(HillsOfHeight(true, 31, 1), nullptr, [&](int done, int total) {
    ++told;
    EXPECT_EQ(total, 31);
    return done < 5;
  });
  EXPECT_TRUE(cancelled.Cancelled);
  EXPECT_TRUE(cancelled.Curves.empty());
  EXPECT_EQ(told, 5);
}
