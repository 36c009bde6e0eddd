// The memory the compiled code runs in: the spill area of deep formulas
// under signals, and a process that cannot map more memory. Each case runs
// in a child process, since what it guards against is a crash.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "OCFunctDDDoubleSafe.h"

namespace {

volatile std::sig_atomic_t Signals = 0;

// A handler with a frame of some size, as a profiler's would have.
void CountSignal(int) {
  volatile char scratch[4096];
  for (std::size_t i = 0; i < sizeof scratch; i += 64) scratch[i] = static_cast<char>(i);
  Signals = Signals + 1;
}

void SetTimer(long Microseconds) {
  const itimerval timer{{0, Microseconds}, {0, Microseconds}};
  setitimer(ITIMER_REAL, &timer, nullptr);
}

// u+(u+(u+ ... )) with Terms terms: that many values live at once.
std::string DeepSum(int Terms) {
  std::string formula = "u";
  for (int i = 1; i < Terms; ++i) formula = "u+(" + formula + ")";
  return formula;
}

// Evaluates a deep formula over and over while a timer interrupts it every
// 20 microseconds; exit code 0 when every value was right.
int EvaluateUnderSignals() {
  constexpr int Terms = 130;
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(DeepSum(Terms), "uv", message, "pqrs");
  function.BuildDerivativeCode();
  if (!message.empty()) return 2;

  struct sigaction action {};
  action.sa_handler = CountSignal;
  sigaction(SIGALRM, &action, nullptr);
  SetTimer(20);
  bool right = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  const std::vector<double> values{1.5, 0, 1, 0};
  while (Signals < 2000 && std::chrono::steady_clock::now() < end) {
    for (int i = 0; i < 100; ++i) {
      double value = 0, derivative = 0;
      right = right && function.Evaluate(values) == Terms * 1.5;
      function.EvaluateWithDerivative(values, value, derivative);
      right = right && value == Terms * 1.5 && derivative == Terms;
    }
  }
  SetTimer(0);
  // A deeper formula makes the spill area grow: the old one is released,
  // and the heap is checked on the way.
  function.Compile(DeepSum(4 * Terms), "uv", message, "pqrs");
  right = right && function.Evaluate(values) == 4 * Terms * 1.5;
  return right && Signals >= 100 ? 0 : 1;
}

TEST(CodeMemory, SignalsDuringDeepEvaluationsHarmNothing) {
  EXPECT_EXIT(std::exit(EvaluateUnderSignals()), ::testing::ExitedWithCode(0), "");
}

// Bytes of address space the process holds now.
rlim_t AddressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  rlim_t pages = 0;
  statm >> pages;
  return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
}

// Sets the soft limit of the address space; the hard limit stays, so the
// old limit can come back.
void LimitAddressSpace(rlim_t Bytes) {
  rlimit limit{};
  getrlimit(RLIMIT_AS, &limit);
  limit.rlim_cur = Bytes;
  setrlimit(RLIMIT_AS, &limit);
}

// Builds code while no new memory can be mapped; exit code 0 when the
// failures were reported and nothing ran code that is gone.
int CompileWithoutMemory() {
  TOCFunctDDDoubleSafe ready, other;
  std::string message;
  ready.Compile("u*v", "uv", message, "pqrs");
  ready.BuildDerivativeCode();
  // Compiled anew: its derivative code, still to build, needs a new block.
  ready.Compile("u*u*v", "uv", message, "pqrs");
  const std::vector<double> values{3, 4, 1, 0};

  rlimit saved{};
  getrlimit(RLIMIT_AS, &saved);
  // Not even the room of a block given back could be mapped again.
  LimitAddressSpace(AddressSpaceInUse() - static_cast<rlim_t>(sysconf(_SC_PAGESIZE)));
  bool buildFailed = false;
  try {
    ready.BuildDerivativeCode();
  } catch (const std::exception&) {
    buildFailed = true;
  }
  bool compileThrew = false;
  try {
    other.Compile("u+v", "uv", message, "pqrs");
  } catch (...) {
    compileThrew = true;
  }
  LimitAddressSpace(saved.rlim_cur);

  // The value code runs; the derivative code, never built, refuses.
  bool readyIsSafe = ready.Evaluate(values) == 36;
  try {
    double value = 0, derivative = 0;
    ready.EvaluateWithDerivative(values, value, derivative);
    readyIsSafe = false;
  } catch (const std::logic_error&) {
  }
  // The failed compile left an object that refuses to run.
  bool otherRefuses = false;
  try {
    other.Evaluate(values);
  } catch (const std::logic_error&) {
    otherRefuses = true;
  }
  const bool reported = buildFailed && !compileThrew && !message.empty();
  return reported && readyIsSafe && otherRefuses ? 0 : 1;
}

TEST(CodeMemory, FailedMappingLeavesNoCodeThatCannotRun) {
  EXPECT_EXIT(std::exit(CompileWithoutMemory()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
