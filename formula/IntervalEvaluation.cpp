/*
 * Copies a compiled formula's postfix text and constants, evaluates them on boxes of u and v, and
 * for a surface regroups three coordinate jets into one vector per derivative.
 */
#include "IntervalEvaluation.h"

#include <stdexcept>

namespace formula {

TIntervalFormula::TIntervalFormula(const TOCFunctDDDoubleSafe& Compiled) {
  const TOCFunctDDDoubleSafe::TPostfixForm form = Compiled.PostfixForm();
  // EvaluateAs indexes a two-element array by variable number, so a third variable would read past
  // its end.
  if (form.VariableCount > 2) throw std::invalid_argument("an interval formula has the variables u and v only");
  Postfix = form.Postfix;
  // The form's table is a view into Compiled's data; copying it keeps later SetParameters calls
  // from reaching this formula.
  Table.assign(form.Table.begin(), form.Table.end());
  VariableCount = form.VariableCount;
}

std::optional<TIntervalJet> TIntervalFormula::Evaluate(const interval::TInterval& u,
                                                       const interval::TInterval& v) const {
  const interval::TRoundingScope upward;
  return EvaluateAs(u, v);
}


std::optional<interval::TSurfaceBoxJet> TIntervalSurface::operator()(const interval::TInterval& u,
                                                                      const interval::TInterval& v) const {
  std::optional<TIntervalJet> j[3];
  for (int k = 0; k < 3; ++k)
    if (!(j[k] = Coordinates[k].Evaluate(u, v))) return std::nullopt;
  // Dereferencing is valid because the loop returned on an empty jet; part U, for example, gathers
  // the three coordinates' u derivatives.
  const auto vector = [&](interval::TInterval TIntervalJet::*part) {
    return interval::TIntervalVector{(*j[0]).*part, (*j[1]).*part, (*j[2]).*part};
  };
  return interval::TSurfaceBoxJet{vector(&TIntervalJet::Value), vector(&TIntervalJet::U), vector(&TIntervalJet::V),
                                  vector(&TIntervalJet::UU),    vector(&TIntervalJet::UV), vector(&TIntervalJet::VV)};
}

}  // namespace formula
