// A compiled formula evaluated at many points at once, with vector
// instructions and SLEEF's functions: for the grids and samples where no
// single point's exact x87 value is the contract (the renderer's box and
// grid, the tracer's seed samples, the critical points' samples). Whatever
// follows one point keeps TOCFunctDDDoubleSafe::Evaluate.
//
// The values agree with Evaluate's up to the last bits: SLEEF is within one
// ulp of the true value, the x87 code within a few, and its intermediate
// results carry 11 bits more. Faults are Evaluate's own: a block of points
// that raises a fault flag or yields a value that is not finite is evaluated
// again through the x87 code, so the flags the caller finds and the values
// it checks are exactly those of the x87 code.
#pragma once

#include <span>

#include "OCFunctDDDoubleSafe.h"

enum class TEvaluationPath { X87, Sse2, Avx2 };

// The path every batch takes unless told otherwise: AVX2 where the processor
// has it, SSE2 elsewhere. The environment variable ORBICUT_EVALUATION set to
// x87, sse2 or avx2 chooses one (avx2 only where the processor has it), so
// that pictures and timings of both can be had from one build. Read once.
TEvaluationPath DefaultEvaluationPath();
// Makes Path the default from now on, for comparisons within one run (the
// benchmarks); only while no batch runs.
void ChooseEvaluationPath(TEvaluationPath Path);
bool ProcessorHasAvx2();
// The vector path of this processor: AVX2 where it has it, else SSE2.
TEvaluationPath VectorPathHere();

// Values[i] = Function.Evaluate at point i, whose variables are
// Variables[0][i], Variables[1][i], ... in the order of the variable names;
// as Evaluate, it may run on several threads at once while nothing else is
// called on Function.
void EvaluateMany(TOCFunctDDDoubleSafe& Function, std::span<const double* const> Variables,
                  std::span<double> Values, TEvaluationPath Path = DefaultEvaluationPath());
