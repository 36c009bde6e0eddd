/*
 * Compiles three formulas of u and v once, in the constructor, and serves them in the forms a
 * critical radii search asks for: points and first derivatives from the compiled codes, boxes from
 * an interval surface made from the same three.
 */
#include "FormulaSurface.h"

#include <stdexcept>

FormulaSurface::FormulaSurface(const std::array<std::string, 3>& Formulas, const std::vector<double>& Parameters) {
  for (int k = 0; k < 3; ++k) {
    Coordinates[k] = std::make_shared<TOCFunctDDDoubleSafe>();
    std::string message;
    Coordinates[k]->Compile(Formulas[k], "uv", message, "pqrs");
    // Compile reports failure through the text, so an empty message means success.
    if (!message.empty()) throw std::invalid_argument(Formulas[k] + ": " + message);
    if (!Parameters.empty()) Coordinates[k]->SetParameters(Parameters);
    Coordinates[k]->BuildDerivativeCode();
  }
  Boxes = std::make_shared<formula::TIntervalSurface>(*Coordinates[0], *Coordinates[1], *Coordinates[2]);
}

TVector FormulaSurface::Point(const TParameterPair& P) const {
  const double uv[2] = {P.u, P.v};
  return {Coordinates[0]->Evaluate(uv), Coordinates[1]->Evaluate(uv), Coordinates[2]->Evaluate(uv)};
}

TCriticalRadiiSearch FormulaSurface::Search(TParameterPair Low, TParameterPair High, TParameterPair CentreUV,
                                            int Cells) const {
  TCriticalRadiiSearch search;
  // The callbacks capture shared pointers rather than this, so the returned search can outlive the
  // FormulaSurface.
  const auto coordinates = Coordinates;
  search.Point = [coordinates](const TParameterPair& P) {
    const double uv[2] = {P.u, P.v};
    return TVector{coordinates[0]->Evaluate(uv), coordinates[1]->Evaluate(uv), coordinates[2]->Evaluate(uv)};
  };
  search.Jet = [coordinates](const TParameterPair& P) {
    // Each array holds the point, then the direction to differentiate along: 1, 0 yields Xu and 0,
    // 1 yields Xv.
    const double alongU[4] = {P.u, P.v, 1, 0}, alongV[4] = {P.u, P.v, 0, 1};
    TSurfaceJet J;
    double unused = 0;
    double* X[3] = {&J.X.x, &J.X.y, &J.X.z};
    double* Xu[3] = {&J.Xu.x, &J.Xu.y, &J.Xu.z};
    double* Xv[3] = {&J.Xv.x, &J.Xv.y, &J.Xv.z};
    for (int k = 0; k < 3; ++k) {
      coordinates[k]->EvaluateWithDerivative(alongU, *X[k], *Xu[k]);
      // The value at P is the same in both directions and already stored, so this one is
      // discarded.
      coordinates[k]->EvaluateWithDerivative(alongV, unused, *Xv[k]);
    }
    return J;
  };
  const auto boxes = Boxes;
  search.BoxJet = [boxes](const interval::TInterval& u, const interval::TInterval& v) { return (*boxes)(u, v); };
  search.Centre = Point(CentreUV);
  search.Low = Low;
  search.High = High;
  search.CellsU = search.CellsV = Cells;
  return search;
}
