#include "OCFunctDDDoubleSafe.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "ExecutableBlock.h"
#include "FloatingPointFaults.h"
#include "FormulaCode.h"
#include "FormulaLanguage.h"
#include "FormulaSyntax.h"
#include "FormulaText.h"
#include "GuardedStack.h"

using namespace formula;

namespace {

// A compile creates the constants table with this many entries beyond the
// parameters.
constexpr std::size_t InitialConstantRoom = 8;

std::string UpperCased(std::string Text) {
  for (char& c : Text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return Text;
}

bool IsAllowedName(char c) { return AllowedNames.find(c) != std::string_view::npos; }

// Variables and parameters must be letters "P" to "Z", no parameter may be
// a variable, and every name needs a reference number of one byte.
int CheckNames(const std::string& VariableNames, const std::string& ParameterNames, std::string& Variables,
               std::string& Parameters) {
  Variables = VariableNames.empty() ? std::string(AllowedNames) : UpperCased(VariableNames);
  for (char c : Variables)
    if (!IsAllowedName(c)) return VariableOutOfRange;
  Parameters = UpperCased(ParameterNames);
  for (char c : Parameters)
    if (!IsAllowedName(c) || Variables.find(c) != std::string::npos) return ParameterNamedAsVariable;
  if (Variables.size() > MaxReference) return VariableOutOfRange;
  if (Variables.size() + Parameters.size() > MaxReference) return ParameterNamedAsVariable;
  return Success;
}

// Words of stack a formula's code may use: spilled values, with the word a
// trigonometric function pushes over them for a moment, never outnumber the
// derivative slots, and one more word holds the return address.
std::size_t StackWords(std::size_t SlotCount) { return SlotCount + 2; }

// Formulas a person types stay within this much stack, and run on the
// caller's stack. This unit is built without a red zone, so nothing of the
// caller's frame lies below the stack pointer where the code spills.
constexpr std::size_t CallerStackWords = 128;

// Calls generated code under its contract and returns ST(0). Code whose
// stack pointer did not come back balanced would not find its return
// address: returning at all shows the spill discipline held.
inline long double CallOnCallerStack(const void* Entry, const double* Values, std::size_t HighIndex,
                                     const double* Data) {
  long double result;
  asm volatile("call *%[entry]"
               : "=t"(result), "+a"(Values), "+d"(HighIndex), "+c"(Data)
               : [entry] "r"(Entry)
               : "cc", "memory");
  return result;
}

// A signal delivered while the code runs pushes its frame below the stack
// pointer and runs its handler there: the spill area keeps this much room
// below the spill words, over a guard page.
constexpr std::size_t SignalRoomBytes = 64 * 1024;

// Deeper formulas run on a spill area of their own thread, so no formula
// depends on how much of the thread's stack is left; the code makes no
// calls, so the area is never in use twice.
[[gnu::noinline]] long double CallOnSpillArea(const void* Entry, const double* Values, std::size_t HighIndex,
                                              const double* Data, std::size_t Words) {
  thread_local std::unique_ptr<GuardedStack> area;
  const std::size_t bytes = Words * sizeof(std::uint64_t) + SignalRoomBytes;
  if (!area || area->UsableBytes() < bytes) {
    area.reset();
    area = std::make_unique<GuardedStack>(bytes);
  }
  void* const top = area->Top();
  long double result;
  asm volatile(
      "mov %%rsp, %%r12\n\t"
      "mov %[top], %%rsp\n\t"
      "call *%[entry]\n\t"
      "mov %%r12, %%rsp"
      : "=t"(result), "+a"(Values), "+d"(HighIndex), "+c"(Data)
      : [entry] "r"(Entry), [top] "r"(top)
      : "r12", "cc", "memory");
  return result;
}

inline long double RunCode(const void* Entry, const double* Values, std::size_t HighIndex, const double* Data,
                           std::size_t SlotCount) {
  const std::size_t words = StackWords(SlotCount);
  if (words <= CallerStackWords) [[likely]]
    return CallOnCallerStack(Entry, Values, HighIndex, Data);
  return CallOnSpillArea(Entry, Values, HighIndex, Data, words);
}

std::size_t HighIndex(std::span<const double> Values) { return Values.empty() ? 0 : Values.size() - 1; }

// The last version given to a data block.
std::atomic<std::uint64_t> LastDataVersion{0};

// A thread's copies of the data blocks whose derivative code it ran last: the
// three coordinate formulas of a surface take turns.
struct TDataCopy {
  std::uint64_t Version = 0;
  std::vector<double> Data;
};
constexpr std::size_t ThreadDataCopies = 4;
struct TThreadDataCopies {
  std::array<TDataCopy, ThreadDataCopies> Copies;
  std::size_t Oldest = 0;
};
// Found at a fixed offset from the thread pointer: the library is linked
// into programs, not loaded later.
[[gnu::tls_model("initial-exec")]] thread_local TThreadDataCopies DataCopies;

// Makes Block hold Code. A block that holds these bytes already is kept:
// the code embeds no address, so equal bytes run alike, and mapping a block
// costs more than compiling. A new block replaces the old one only once it
// exists.
void PlaceCode(std::unique_ptr<ExecutableBlock>& Block, const std::string& Code) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(Code.data()), Code.size());
  if (!Block || !Block->Holds(bytes)) Block = std::make_unique<ExecutableBlock>(bytes);
}

}  // namespace

TOCFunctDDDoubleSafe::TOCFunctDDDoubleSafe() = default;
TOCFunctDDDoubleSafe::~TOCFunctDDDoubleSafe() = default;

// The blocks stay for the next compile to reuse; the state keeps their code
// from running meanwhile.
void TOCFunctDDDoubleSafe::Discard() {
  ValueEntry = nullptr;
  DerivativeEntry = nullptr;
  ValueCode.clear();
  DerivativeCode.clear();
  PostfixText.clear();
  VariableCount = 0;
  ParameterCount = 0;
  CurrentState = State::Failed;
}

void TOCFunctDDDoubleSafe::Compile(const std::string& Formula, const std::string& VariableNames,
                                   std::string& Message, const std::string& ParameterNames) {
  Discard();
  SourceText = Formula;
  NamesUsedText.clear();
  Message.clear();

  const auto compile = [&] {
    std::string variables, parameters;
    if (const int names = CheckNames(VariableNames, ParameterNames, variables, parameters); names != Success)
      return names;
    const int nv = static_cast<int>(variables.size());
    const int np = static_cast<int>(parameters.size());
    const std::string allNames = variables + parameters;

    std::vector<double> table(np + InitialConstantRoom, 0.0);
    LexContext context{allNames, nv, np, &table, np, &NamesUsedText};
    std::string normalised, tokens;
    if (const int result = NormaliseFormula(Formula, normalised); result != Success) return result;
    if (const int result = LexFormula(normalised, context, tokens); result != Success) return result;
    if (const int result = CheckSyntax(tokens); result != Success) return result;
    const std::optional<std::string> expanded = ExpandIntegerPowers(tokens, table, nv, np);
    if (!expanded) return static_cast<int>(TooManyConstants);
    PostfixText = ToPostfix(*expanded);

    // The derivative slots are sized before any code is emitted.
    TableLength = table.size();
    SlotCount = MaxPostfixDepth(PostfixText) + 1;
    Data.assign(std::begin(CellValues), std::end(CellValues));
    Data.insert(Data.end(), table.begin(), table.end());
    Data.resize(Data.size() + SlotCount, 0.0);
    DataChanged();

    ValueCode = GenerateValueCode(PostfixText, nv, DataLayout{TableLength});
    PlaceCode(ValueBlock, ValueCode);
    ValueEntry = ValueBlock->Entry();
    VariableCount = nv;
    ParameterCount = np;
    return static_cast<int>(Success);
  };

  try {
    if (const int code = compile(); code != Success) {
      Discard();
      Message = MessageText(code);
      return;
    }
  } catch (const std::exception& failure) {
    // No memory for the texts or the code: a failed compile like any other.
    Discard();
    Message = failure.what();
    return;
  }
  CurrentState = State::Compiled;
}

void TOCFunctDDDoubleSafe::SetParameters(std::span<const double> Values) {
  const std::size_t n = Values.size();
  if (n < 1 || n > static_cast<std::size_t>(ParameterCount)) return;
  // Written in place: the code reads the table through the data block.
  for (std::size_t i = 0; i < n; ++i) Data[DataLayout::TableStart + 1 + i] = Values[i];
  DataChanged();
}

void TOCFunctDDDoubleSafe::DataChanged() { DataVersion = ++LastDataVersion; }

// This thread's copy of the data block, made anew when the block has changed
// since.
double* TOCFunctDDDoubleSafe::ThreadData() {
  TThreadDataCopies& copies = DataCopies;
  for (TDataCopy& copy : copies.Copies)
    if (copy.Version == DataVersion) return copy.Data.data();
  TDataCopy& copy = copies.Copies[copies.Oldest];
  copies.Oldest = (copies.Oldest + 1) % ThreadDataCopies;
  copy.Data = Data;
  copy.Version = DataVersion;
  return copy.Data.data();
}

void TOCFunctDDDoubleSafe::RequireState(State Least, const char* Operation) const {
  const bool compiled = CurrentState == State::Compiled || CurrentState == State::Ready;
  const bool allowed = Least == State::Ready ? CurrentState == State::Ready : compiled;
  if (!allowed) [[unlikely]] throw std::logic_error(Operation);
}

void TOCFunctDDDoubleSafe::BuildDerivativeCode() {
  RequireState(State::Compiled, "BuildDerivativeCode needs a successful Compile");
  // A failure to map the code leaves the object as it was.
  std::string code = GenerateDerivativeCode(PostfixText, VariableCount, DataLayout{TableLength});
  PlaceCode(DerivativeBlock, code);
  DerivativeCode = std::move(code);
  DerivativeEntry = DerivativeBlock->Entry();
  CurrentState = State::Ready;
}

double TOCFunctDDDoubleSafe::Evaluate(std::span<const double> Values) {
  RequireState(State::Compiled, "Evaluate needs a successful Compile");
  if (Values.size() < static_cast<std::size_t>(VariableCount))
    throw std::invalid_argument("Evaluate needs a value for every variable");
  return static_cast<double>(RunCode(ValueEntry, Values.data(), HighIndex(Values), Data.data(), SlotCount));
}

void TOCFunctDDDoubleSafe::EvaluateWithDerivative(std::span<const double> Values, double& Value, double& Derivative) {
  RequireState(State::Ready, "EvaluateWithDerivative needs BuildDerivativeCode after the last Compile");
  if (Values.size() < 2 * static_cast<std::size_t>(VariableCount))
    throw std::invalid_argument("EvaluateWithDerivative needs a value and a direction for every variable");
  double* const data = ThreadData();
  Value = static_cast<double>(RunCode(DerivativeEntry, Values.data(), HighIndex(Values), data, SlotCount));
  // Slot 1 holds the derivative of the final result.
  Derivative = data[DataLayout{TableLength}.SlotStart() + 1];
}

TOCFunctDDDoubleSafe::TPostfixForm TOCFunctDDDoubleSafe::PostfixForm() const {
  RequireState(State::Compiled, "PostfixForm needs a successful Compile");
  return {PostfixText, VariableCount, std::span(Data).subspan(DataLayout::TableStart, TableLength)};
}

const std::string& TOCFunctDDDoubleSafe::NamesUsed() const { return NamesUsedText; }
const std::string& TOCFunctDDDoubleSafe::ValueCodeText() const { return ValueCode; }
const std::string& TOCFunctDDDoubleSafe::DerivativeCodeText() const { return DerivativeCode; }

namespace {

// The values of the texts last read on this thread. The form reads the same
// numbers at every draw, and every compile of one would map a code block,
// which costs far more than the compile. Only values are kept: a text that
// fails is compiled again, and fails the same way.
class TTextValues {
 public:
  const double* Find(const std::string& Text) const {
    for (const auto& [text, value] : Known)
      if (text == Text) return &value;
    return nullptr;
  }
  void Add(const std::string& Text, double Value) {
    if (Known.size() < Capacity) {
      Known.emplace_back(Text, Value);
    } else {
      Known[Oldest] = {Text, Value};
      Oldest = (Oldest + 1) % Capacity;
    }
  }

 private:
  static constexpr std::size_t Capacity = 32;  // more than the form's numeric fields
  std::vector<std::pair<std::string, double>> Known;
  std::size_t Oldest = 0;
};

thread_local TTextValues TextValues;

}  // namespace

void EvaluateText(const std::string& Text, double& Value) {
  Value = 0.0;
  // A value is known only when its evaluation raised no fault: the flags
  // stand as that evaluation left them.
  if (const double* known = TextValues.Find(Text)) {
    ClearFloatingPointFaults();
    Value = *known;
    return;
  }
  TOCFunctDDDoubleSafe function;
  std::string message;
  function.Compile(Text, "", message, "");
  if (!message.empty()) throw FormulaError(message);
  // A number has no variables to read: a letter that names one is as
  // miswritten as any other stray letter.
  if (!function.NamesUsed().empty()) throw FormulaError(MessageText(MiswrittenName));
  const std::array<double, AllowedNames.size()> noVariables{};
  ClearFloatingPointFaults();
  const double value = function.Evaluate(noVariables);
  ThrowOnFloatingPointFault();
  ThrowUnlessFinite(value);
  TextValues.Add(Text, value);
  Value = value;
}
