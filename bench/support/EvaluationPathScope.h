// A benchmark case on the x87 code or on the vector code, so that both are
// measured in the same run: the default evaluation path for the case's
// lifetime.
#pragma once

#include "VectorEvaluation.h"

class TEvaluationPathScope {
 public:
  explicit TEvaluationPathScope(bool X87) : Saved(DefaultEvaluationPath()) {
    ChooseEvaluationPath(X87 ? TEvaluationPath::X87 : VectorPathHere());
  }
  ~TEvaluationPathScope() { ChooseEvaluationPath(Saved); }
  TEvaluationPathScope(const TEvaluationPathScope&) = delete;
  TEvaluationPathScope& operator=(const TEvaluationPathScope&) = delete;

 private:
  TEvaluationPath Saved;
};
