// Nanoseconds per evaluation of compiled formulas, against muParser on the
// same expressions and against the same formulas as plain C++ built by the
// compiler (this file is built with -O2): one point at a time, and a block
// of many points at once (Many/...: the vector code on AVX2 and on SSE2, the
// x87 code point by point, muParser's bulk evaluation and plain C++ over
// the block), whose "point" counter is the time per point.
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "OCFunctDDDoubleSafe.h"
#include "VectorEvaluation.h"

namespace {

using NativeFunction = double (*)(double, double);

// Each native function stays a real call, so its timing includes call overhead instead of a body
// merged into the benchmark loop.
[[gnu::noinline]] double SurfaceX(double u, double v) { return v * (16 * u * u * u * u * u - 20 * u * u * u + 5 * u); }

// Reuses squares to reach the high powers: u4 * u4 is u^8 and u4 * u2 is u^6.
[[gnu::noinline]] double SurfaceY(double u, double v) {
  const double u2 = u * u, u4 = u2 * u2;
  return v * (128 * u4 * u4 - 256 * u4 * u2 + 160 * u4 - 32 * u2);
}

[[gnu::noinline]] double SurfaceZ(double, double v) { return v; }

[[gnu::noinline]] double Transcendental(double u, double v) {
  return std::exp(std::sin(u) * std::cos(v)) + std::sinh(u - v) * std::tan(u) + std::atan(u * v) -
         std::log(2 + std::cos(u));
}

// The parentheses nest to the right, so evaluation from left to right holds nine finished operands
// (u, v * 2, u / 3, ... v / 2) before u - v can be added. That is more than the x87 stack's eight
// registers.
[[gnu::noinline]] double Spilling(double u, double v) {
  return u + (v * 2 + (u / 3 + (v - 4 + (u * v + (u + 1 + (v * 3 + (u * u + (v / 2 + (u - v)))))))));
}

// u+(v+(u+(v+ ... ))) with 130 terms: more live values than the caller's
// stack is given, so the code spills on a stack of its own.
constexpr int DeepTerms = 130;

// Adds from the innermost term outwards, in the order the nested parentheses of DeepSumText
// demand, so rounding follows the same grouping. Even terms are u and odd ones v; with 130 terms
// the innermost, term 129, is v.
[[gnu::noinline]] double DeepSum(double u, double v) {
  double sum = (DeepTerms - 1) % 2 == 0 ? u : v;
  for (int term = DeepTerms - 2; term >= 0; --term) sum = (term % 2 == 0 ? u : v) + sum;
  return sum;
}

// Wraps the text from the inside out. Three terms would give "u", then "v+(u)", then "u+(v+(u))".
std::string DeepSumText() {
  std::string text = (DeepTerms - 1) % 2 == 0 ? "u" : "v";
  for (int term = DeepTerms - 2; term >= 0; --term) text = (term % 2 == 0 ? "u+(" : "v+(") + text + ")";
  return text;
}

// Must stay above Basket, which takes its c_str() during static initialization, and must not
// change afterwards, or the pointers held there would dangle.
const std::string DeepSumFormula = DeepSumText();

// One function in three spellings, because muParser needs every multiplication written out.
// Nothing here compares them, so a change to one must be made in all three for the timings to stay
// comparable.
struct Formula {
  const char* Name;
  const char* Ours;
  const char* MuParser;
  NativeFunction Native;
};

const std::array<Formula, 6> Basket = {{
    {"SurfaceX", "v(16 u^5 - 20 u^3 + 5 u)", "v*(16*u^5-20*u^3+5*u)", SurfaceX},
    {"SurfaceY", "v(128 u^8- 256 u^6 + 160 u^4 -32 u^2)", "v*(128*u^8-256*u^6+160*u^4-32*u^2)", SurfaceY},
    {"SurfaceZ", "v", "v", SurfaceZ},
    {"Transcendental", "exp(sin(u)*cos(v))+sinh(u-v)*tan(u)+atan(u*v)-ln(2+cos(u))",
     "exp(sin(u)*cos(v))+sinh(u-v)*tan(u)+atan(u*v)-ln(2+cos(u))", Transcendental},
    {"Spilling", "u+(v*2+(u/3+(v-4+(u*v+(u+1+(v*3+(u*u+(v/2+(u-v)))))))))",
     "u+(v*2+(u/3+(v-4+(u*v+(u+1+(v*3+(u*u+(v/2+(u-v)))))))))", Spilling},
    {"DeepSum", DeepSumFormula.c_str(), DeepSumFormula.c_str(), DeepSum},
}};

// Points inside every domain of the basket, cycled so no call sees a
// constant argument.
constexpr int PointCount = 64;
// The product with i is taken in floating point before the division, so no step is lost to integer
// division. u rises from -0.9 to 0.871875 at i = 63, while v falls from 0.95 to about -0.723.
double PointU(int i) { return -0.9 + 1.8 * i / PointCount; }
double PointV(int i) { return 0.95 - 1.7 * i / PointCount; }

void Ours(benchmark::State& state, const Formula& f) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(f.Ours, "uv", message, "pqrs");
  // After an error is reported the timing loop below runs no iterations, so a formula that failed
  // to compile is not evaluated.
  if (!message.empty()) state.SkipWithError(message.c_str());
  std::array<double, 2> values{};
  int i = 0;
  for (auto _ : state) {
    values = {PointU(i), PointV(i)};
    benchmark::DoNotOptimize(function.Evaluate(values));
    i = (i + 1) % PointCount;
  }
}

void OursWithDerivative(benchmark::State& state, const Formula& f) {
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(f.Ours, "uv", message, "pqrs");
  if (!message.empty()) state.SkipWithError(message.c_str());
  function.BuildDerivativeCode();
  std::array<double, 4> values{};
  double value = 0, derivative = 0;
  int i = 0;
  for (auto _ : state) {
    // The last two entries are the direction of the derivative, in the same order as the
    // variables: (1, 0) asks for the derivative along u.
    values = {PointU(i), PointV(i), 1, 0};
    function.EvaluateWithDerivative(values, value, derivative);
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(derivative);
    i = (i + 1) % PointCount;
  }
}

void MuParser(benchmark::State& state, const Formula& f) {
  double u = 0, v = 0;
  mu::Parser parser;
  // The parser keeps the addresses of u and v, so assigning to them in the loop is enough to move
  // the point without parsing again.
  parser.DefineVar("u", &u);
  parser.DefineVar("v", &v);
  parser.SetExpr(f.MuParser);
  parser.Eval();  // parses once; later calls run the bytecode
  int i = 0;
  for (auto _ : state) {
    u = PointU(i);
    v = PointV(i);
    benchmark::DoNotOptimize(parser.Eval());
    i = (i + 1) % PointCount;
  }
}

void Native(benchmark::State& state, const Formula& f) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.Native(PointU(i), PointV(i)));
    i = (i + 1) % PointCount;
  }
}

// A block of points, spread over the same domains.
constexpr int ManyPoints = 1000;

struct TPointBlock {
  std::vector<double> U, V, Values;
  TPointBlock() : U(ManyPoints), V(ManyPoints), Values(ManyPoints) {
    for (int i = 0; i < ManyPoints; ++i) {
      U[i] = -0.9 + 1.8 * i / ManyPoints;
      // 7 and 1000 share no factor, so i * 7 modulo 1000 takes each value from 0 to 999 once, in a
      // scattered order. v therefore covers its whole range without following u along a straight
      // line; i = 143, for example, gives step 1.
      V[i] = 0.95 - 1.7 * ((i * 7) % ManyPoints) / ManyPoints;
    }
  }
};

// The rate flag yields points per second over all iterations, and the inversion turns that into
// time per point: a block taking 5 microseconds reports 5 nanoseconds.
void CountPoints(benchmark::State& state) {
  state.counters["point"] =
      benchmark::Counter(ManyPoints, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void OursMany(benchmark::State& state, const Formula& f, TEvaluationPath path) {
  // Skipping here also keeps the loop from executing AVX2 instructions on a processor that lacks
  // them.
  if (path == TEvaluationPath::Avx2 && !ProcessorHasAvx2()) state.SkipWithError("no AVX2 here");
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(f.Ours, "uv", message, "pqrs");
  if (!message.empty()) state.SkipWithError(message.c_str());
  TPointBlock block;
  // The order must match the "uv" given to Compile. The pointers stay valid because the block's
  // vectors are not resized.
  const double* variables[] = {block.U.data(), block.V.data()};
  for (auto _ : state) {
    EvaluateMany(function, variables, block.Values, path);
    benchmark::DoNotOptimize(block.Values.data());
  }
  CountPoints(state);
}

void MuParserBulk(benchmark::State& state, const Formula& f) {
  TPointBlock block;
  mu::Parser parser;
  // For the bulk call each variable is bound to the first element of an array, which muParser
  // steps through point by point, so both arrays need at least ManyPoints elements.
  parser.DefineVar("u", block.U.data());
  parser.DefineVar("v", block.V.data());
  parser.SetExpr(f.MuParser);
  parser.Eval();  // parses once
  for (auto _ : state) {
    parser.Eval(block.Values.data(), ManyPoints);
    benchmark::DoNotOptimize(block.Values.data());
  }
  CountPoints(state);
}

void NativeMany(benchmark::State& state, const Formula& f) {
  TPointBlock block;
  for (auto _ : state) {
    for (int i = 0; i < ManyPoints; ++i) block.Values[i] = f.Native(block.U[i], block.V[i]);
    benchmark::DoNotOptimize(block.Values.data());
  }
  CountPoints(state);
}

// Registers the benchmarks as a side effect of static initialization, before main runs. It has to
// follow Basket, which must already be filled when the loops read it.
const int Registered = [] {
  for (const Formula& f : Basket) {
    const std::string name = f.Name;
    benchmark::RegisterBenchmark(("Evaluate/" + name).c_str(), Ours, f);
    benchmark::RegisterBenchmark(("EvaluateWithDerivative/" + name).c_str(), OursWithDerivative, f);
    benchmark::RegisterBenchmark(("MuParser/" + name).c_str(), MuParser, f);
    benchmark::RegisterBenchmark(("NativeO2/" + name).c_str(), Native, f);
  }
  // A second loop keeps all the block cases together after the single-point ones.
  for (const Formula& f : Basket) {
    const std::string name = f.Name;
    benchmark::RegisterBenchmark(("Many/VectorAvx2/" + name).c_str(), OursMany, f, TEvaluationPath::Avx2);
    benchmark::RegisterBenchmark(("Many/VectorSse2/" + name).c_str(), OursMany, f, TEvaluationPath::Sse2);
    benchmark::RegisterBenchmark(("Many/X87/" + name).c_str(), OursMany, f, TEvaluationPath::X87);
    benchmark::RegisterBenchmark(("Many/MuParserBulk/" + name).c_str(), MuParserBulk, f);
    benchmark::RegisterBenchmark(("Many/NativeO2/" + name).c_str(), NativeMany, f);
  }
  return 0;
}();

}  // namespace
