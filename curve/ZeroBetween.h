// A zero of a function of one variable inside a bracket: regula falsi with
// the Illinois modification, which halves the value kept at an end that has
// stayed twice, so the bracket closes from both sides.
#pragma once

#include <cmath>
#include <utility>

inline constexpr int MaxBracketSteps = 100;

// g(a) = ga and g(b) = gb, a < b, lie on the two sides of zero (as g < 0
// against g >= 0). Returns t and g(t) once |g(t)| <= ValueTolerance, once two
// successive estimates lie within StepTolerance, or once the bracket cannot
// shrink; the end with the smaller |g| when no step was needed.
template <class TFunction>
std::pair<double, double> ZeroBetween(TFunction g, double a, double ga, double b, double gb,
                                      double ValueTolerance, double StepTolerance) {
  std::pair<double, double> best =
      std::fabs(gb) < std::fabs(ga) ? std::pair{b, gb} : std::pair{a, ga};
  int keptSide = 0;  // -1 when a moved last, +1 when b did
  for (int step = 0; step < MaxBracketSteps && !(std::fabs(best.second) <= ValueTolerance);
       ++step) {
    const double t = (a * gb - b * ga) / (gb - ga);
    if (!(t > a && t < b)) break;
    const double gt = g(t);
    const bool settled = std::fabs(t - best.first) <= StepTolerance;
    best = {t, gt};
    if (settled) break;
    if ((gt < 0) == (ga < 0)) {
      a = t;
      ga = gt;
      if (keptSide == -1) gb /= 2;
      keptSide = -1;
    } else {
      b = t;
      gb = gt;
      if (keptSide == 1) ga /= 2;
      keptSide = 1;
    }
  }
  return best;
}
