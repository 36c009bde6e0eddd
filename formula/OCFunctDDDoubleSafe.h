// A formula of a few real variables and parameters, compiled to x87 code
// that computes its value and, in a second code, its value together with a
// directional derivative.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class ExecutableBlock;

// A formula text that could not be turned into a number; what() is the
// compiler's message.
class FormulaError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TOCFunctDDDoubleSafe {
 public:
  TOCFunctDDDoubleSafe();
  ~TOCFunctDDDoubleSafe();
  TOCFunctDDDoubleSafe(const TOCFunctDDDoubleSafe&) = delete;
  TOCFunctDDDoubleSafe& operator=(const TOCFunctDDDoubleSafe&) = delete;

  // Message is empty on success, otherwise one of the compiler's messages,
  // or the system's when no memory could be had; it never raises.
  void Compile(const std::string& Formula, const std::string& VariableNames,
               std::string& Message, const std::string& ParameterNames);
  // Sets parameters 1..n when 1 <= n <= the parameter count; ignores the
  // call otherwise.
  void SetParameters(std::span<const double> Values);
  // Throws std::system_error when no memory can be had for the code; the
  // object then stays as it was.
  void BuildDerivativeCode();
  // Values: the variables in the order of the variable names. A result
  // beyond the range of double comes back infinite; the caller decides
  // whether that is a fault. The value code only reads the object, so
  // Evaluate may run on several threads at once, while nothing else is
  // called on the object.
  double Evaluate(std::span<const double> Values);
  // Values: the variables, then one direction component per variable. The
  // derivative code writes derivative slots, which each thread has in a copy
  // of its own of the data block: like Evaluate, it may run on several
  // threads at once, while nothing else is called on the object.
  void EvaluateWithDerivative(std::span<const double> Values, double& Value, double& Derivative);
  // What another evaluator of the same formula reads: the postfix text of
  // the last successful Compile, its number of variables, and the constants
  // table as the code reads it (entry k - VariableCount for a reference k
  // beyond the variables), the parameters' current values included.
  struct TPostfixForm {
    std::string_view Postfix;
    int VariableCount = 0;
    std::span<const double> Table;
  };
  TPostfixForm PostfixForm() const;
  const std::string& NamesUsed() const;
  const std::string& ValueCodeText() const;  // emitted bytes, for tests and diagnostics
  const std::string& DerivativeCodeText() const;

 private:
  enum class State { Empty, Compiled, Ready, Failed };

  void Discard();
  void RequireState(State Least, const char* Operation) const;
  void DataChanged();
  double* ThreadData();

  State CurrentState = State::Empty;
  std::string SourceText;
  // Data block the code addresses through its base register: the constant
  // cells, then the constants table, then the derivative slots.
  std::vector<double> Data;
  // Changes whenever Data does; unique among all objects, so that a thread's
  // copy of a block is known to be current.
  std::uint64_t DataVersion = 0;
  std::size_t TableLength = 0;
  std::size_t SlotCount = 0;
  std::string ValueCode;
  std::string DerivativeCode;
  int VariableCount = 0;
  int ParameterCount = 0;
  std::string PostfixText;
  std::string NamesUsedText;
  std::unique_ptr<ExecutableBlock> ValueBlock;
  std::unique_ptr<ExecutableBlock> DerivativeBlock;
  const void* ValueEntry = nullptr;  // the blocks' first bytes
  const void* DerivativeEntry = nullptr;
};

// The number a constant formula text stands for. Throws FormulaError with
// the compiler's message, or FloatingPointFault when the value is not a
// finite double.
void EvaluateText(const std::string& Text, double& Value);
