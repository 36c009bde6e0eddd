// A surface typed as the program's three formulas of u and v (parameters
// p, q, r, s), with the searches of its critical radii set up as the main
// window sets them: points and derivatives from the compiled codes, boxes
// from the interval jets.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "DistanceCriticalPoints.h"
#include "IntervalEvaluation.h"
#include "OCFunctDDDoubleSafe.h"

class FormulaSurface {
 public:
  FormulaSurface(const std::array<std::string, 3>& Formulas, const std::vector<double>& Parameters = {});

  TVector Point(const TParameterPair& P) const;
  // Centre at the surface's point at CentreUV.
  TCriticalRadiiSearch Search(TParameterPair Low, TParameterPair High, TParameterPair CentreUV, int Cells) const;

 private:
  std::array<std::shared_ptr<TOCFunctDDDoubleSafe>, 3> Coordinates;
  std::shared_ptr<formula::TIntervalSurface> Boxes;
};
