#include "VectorEvaluation.h"

#include <xmmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string_view>
#include <vector>

#include "FormulaSyntax.h"
#include "VectorBlock.h"

using namespace formula;

namespace {

// The largest x whose x log2 e, rounded to extended precision as the x87
// code rounds it, is at most 75.
double ExpReach() {
  const auto unclamped = [](double x) { return static_cast<long double>(x) * std::numbers::log2e_v<long double> <= 75; };
  double x = 75 / std::numbers::log2e;
  while (!unclamped(x)) x = std::nextafter(x, 0.0);
  while (unclamped(std::nextafter(x, 1e300))) x = std::nextafter(x, 1e300);
  return x;
}

// (e - 1/e)/2 or (e + 1/e)/2 in extended precision, e a clamp of e^x.
double Halves(double e, int Sign) {
  const long double E = e;
  return static_cast<double>((E + Sign / E) / 2);
}

TDomainConstants MakeDomainConstants() {
  TDomainConstants c;
  c.ExpReach = ExpReach();
  c.SinhAbove = Halves(c.Big, -1);
  c.SinhBelow = Halves(c.Tiny, -1);
  c.CoshAbove = Halves(c.Big, 1);
  c.CoshBelow = Halves(c.Tiny, 1);
  return c;
}

TEvaluationPath ChoosePath() {
  const TEvaluationPath best = VectorPathHere();
  const char* setting = std::getenv("ORBICUT_EVALUATION");
  if (!setting) return best;
  const std::string_view chosen = setting;
  if (chosen == "x87") return TEvaluationPath::X87;
  if (chosen == "sse2") return TEvaluationPath::Sse2;
  return best;
}

// The SSE status flags that send a block to the x87 code: any fault, and an
// underflow too, since the x87 code's extended range may keep a value that
// double arithmetic loses.
constexpr unsigned BlockFaultFlags = _MM_EXCEPT_INVALID | _MM_EXCEPT_DIV_ZERO | _MM_EXCEPT_OVERFLOW | _MM_EXCEPT_UNDERFLOW;

// A thread's room for the blocks: the variables, the evaluation stack and
// its level pointers.
struct TBlockRoom {
  std::vector<double> Variables;
  std::vector<double> Stack;
  std::vector<const double*> Levels;
  std::vector<double> Values;
};
thread_local TBlockRoom Room;

void EvaluateByX87(TOCFunctDDDoubleSafe& Function, std::span<const double* const> Variables, std::size_t First,
                   std::span<double> Values) {
  std::vector<double> point(std::max<std::size_t>(Variables.size(), 1));
  for (std::size_t i = 0; i < Values.size(); ++i) {
    for (std::size_t k = 0; k < Variables.size(); ++k) point[k] = Variables[k][First + i];
    Values[i] = Function.Evaluate(point);
  }
}

// The evaluation of one batch: blocks of BlockPoints, the last one filled up
// with copies of its first point.
class TBatch {
 public:
  TBatch(TOCFunctDDDoubleSafe& Function, std::span<const double* const> Variables, TBlockRunner Runner)
      : Function(Function), Variables(Variables), Runner(Runner), Form(Function.PostfixForm()) {
    const std::size_t levels = std::max(MaxPostfixDepth(Form.Postfix), 1);
    Room.Variables.resize(Variables.size() * BlockPoints);
    Room.Stack.resize(levels * BlockPoints);
    Room.Levels.resize(levels);
    Room.Values.resize(BlockPoints);
    for (std::size_t k = 0; k < Variables.size(); ++k) BlockVariables.push_back(&Room.Variables[k * BlockPoints]);
  }

  void Run(std::span<double> Values) {
    const unsigned callerStatus = _mm_getcsr();
    for (std::size_t first = 0; first < Values.size(); first += BlockPoints)
      RunBlock(first, Values.subspan(first, std::min(BlockPoints, Values.size() - first)));
    _mm_setcsr(callerStatus);
  }

 private:
  // The fault rule: a block that raised a fault flag, or has a value that is
  // not finite, or went where the vector code does not follow the x87 code,
  // is evaluated again through the x87 code. Its flags and values are then
  // the x87 code's, so the caller reports exactly the fault, and at exactly
  // the point, that it reports without the vector code; the vector code's
  // own flags are dropped with the caller's status put back.
  void RunBlock(std::size_t First, std::span<double> Values) {
    for (std::size_t k = 0; k < Variables.size(); ++k) {
      const double* from = Variables[k] + First;
      std::copy(from, from + Values.size(), BlockVariables[k]);
      std::fill(BlockVariables[k] + Values.size(), BlockVariables[k] + BlockPoints, from[0]);
    }
    _mm_setcsr(_mm_getcsr() & ~_MM_EXCEPT_MASK);
    const TBlockInput input{Values.size(), Form.Postfix, Form.VariableCount, Form.Table.data(), BlockVariables.data()};
    const bool withinReach = Runner(input, Room.Stack.data(), Room.Levels.data(), Room.Values.data());
    const bool faulted = (_mm_getcsr() & BlockFaultFlags) != 0;
    const bool finite = std::all_of(Room.Values.begin(), Room.Values.begin() + Values.size(),
                                    [](double x) { return std::isfinite(x); });
    if (withinReach && !faulted && finite) {
      std::copy(Room.Values.begin(), Room.Values.begin() + Values.size(), Values.begin());
    } else {
      EvaluateByX87(Function, Variables, First, Values);
    }
  }

  TOCFunctDDDoubleSafe& Function;
  std::span<const double* const> Variables;
  TBlockRunner Runner;
  TOCFunctDDDoubleSafe::TPostfixForm Form;
  std::vector<double*> BlockVariables;
};

}  // namespace

namespace formula {

const TDomainConstants& DomainConstants() {
  static const TDomainConstants Constants = MakeDomainConstants();
  return Constants;
}

}  // namespace formula

bool ProcessorHasAvx2() {
  static const bool Has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
  return Has;
}

namespace {
std::atomic<TEvaluationPath> ChosenPath{ChoosePath()};
}

TEvaluationPath VectorPathHere() { return ProcessorHasAvx2() ? TEvaluationPath::Avx2 : TEvaluationPath::Sse2; }

TEvaluationPath DefaultEvaluationPath() { return ChosenPath.load(std::memory_order_relaxed); }

void ChooseEvaluationPath(TEvaluationPath Path) { ChosenPath.store(Path, std::memory_order_relaxed); }

void EvaluateMany(TOCFunctDDDoubleSafe& Function, std::span<const double* const> Variables, std::span<double> Values,
                  TEvaluationPath Path) {
  if (Values.empty()) return;
  if (Path == TEvaluationPath::Avx2 && !ProcessorHasAvx2()) Path = TEvaluationPath::Sse2;
  if (Path == TEvaluationPath::X87) return EvaluateByX87(Function, Variables, 0, Values);
  TBatch(Function, Variables, Path == TEvaluationPath::Avx2 ? RunBlockAvx2 : RunBlockSse2).Run(Values);
}
