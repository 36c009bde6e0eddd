#include "IntervalEvaluation.h"

#include <stdexcept>

namespace formula {

TIntervalFormula::TIntervalFormula(const TOCFunctDDDoubleSafe& Compiled) {
  const TPostfixForm form = Compiled.PostfixForm();
  if (form.Postfix.empty()) throw std::invalid_argument("an interval formula needs a compiled formula");
  if (form.VariableCount > 2) throw std::invalid_argument("an interval formula has the variables u and v only");
  Postfix = form.Postfix;
  Table.assign(form.Table.begin(), form.Table.end());
  VariableCount = form.VariableCount;
}

std::optional<TIntervalJet> TIntervalFormula::Evaluate(const interval::TInterval& u,
                                                       const interval::TInterval& v) const {
  const interval::TRoundingScope upward;
  return EvaluateAs(u, v);
}

}  // namespace formula
