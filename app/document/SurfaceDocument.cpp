#include "SurfaceDocument.h"

#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "FloatingPointFaults.h"
#include "OCFunctDDDoubleSafe.h"
#include "ResStrings.h"
#include "VectorEvaluation.h"

namespace {

constexpr int MinGridSize = 20, MaxGridSize = 127;
const char* const VariableNames = "uv";
const char* const ParameterNames = "pqrs";
const char* const UsedParameterLetters = "PQRS";

const char* const ParamValueMessages[4] = {ResStrings::sPValue, ResStrings::sQValue,
                                           ResStrings::sRValue, ResStrings::sSValue};

class ReadFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The names of the fields by Tag, as messages name them.
const char* const FieldNames[SurfaceTextCount + 1] = {
    "",           "x(u,v)",        "y(u,v)",    "z(u,v)",        "The minimum of u", "The maximum of u",
    "The minimum of v", "The maximum of v", "The grid", "The minimum of p", "p", "The maximum of p",
    "The minimum of q", "q",       "The maximum of q", "The minimum of r", "r", "The maximum of r",
    "The minimum of s", "s",       "The maximum of s", "The centre's u", "The centre's v", "The radius"};

// Removes leading and trailing blanks and control characters.
QString TrimText(const QString& text) {
  qsizetype first = 0, last = text.size();
  while (first < last && text[first].unicode() <= ' ') ++first;
  while (last > first && text[last - 1].unicode() <= ' ') --last;
  return text.mid(first, last - first);
}

// A signed decimal integer, or the integer-conversion failure naming the text.
int IntegerOfText(const QString& text) {
  bool ok = false;
  const int value = text.toInt(&ok, 10);
  if (!ok) throw ReadFailure(QString("'%1' is not a valid integer value").arg(text).toStdString());
  return value;
}

// The three formulas of a document.
using TFormulas = std::array<TOCFunctDDDoubleSafe*, 3>;

std::array<bool, 4> ParametersUsedBy(const TFormulas& functions) {
  std::array<bool, 4> used{};
  for (const TOCFunctDDDoubleSafe* function : functions) {
    const std::string& names = function->NamesUsed();
    for (int i = 0; i < 4; ++i)
      if (names.find(UsedParameterLetters[i]) != std::string::npos) used[i] = true;
  }
  return used;
}

// A value beyond the range of double is the compiled code's overflow, raised
// here as the code itself would. The common case costs one test.
inline void ThrowUnlessFiniteSurfacePoint(const TVector& P) {
  if (std::isfinite(P.x) && std::isfinite(P.y) && std::isfinite(P.z)) [[likely]]
    return;
  for (double component : {P.x, P.y, P.z}) ThrowUnlessFinite(component);
}

// One reading: the texts, numbers and formulas it builds aside from the
// document's, in the order the checks take them.
class TReading {
 public:
  TReading(const TFieldTexts& fields, const TEditFStrings& strings, const TSurfaceDefinition& surface,
           const TFormulas& functions)
      : Fields(fields), Strings(strings), Surface(surface), Functions(functions) {}

  void Run() {
    // Parameter rectangle
    Surface.UVMin.u = Number(TSurfaceDocument::TagUMin);
    Surface.UVMax.u = Number(TSurfaceDocument::TagUMax);
    if (!(Surface.UVMin.u < Surface.UVMax.u)) throw ReadFailure(ResStrings::sUMinMax);
    Surface.UVMin.v = Number(TSurfaceDocument::TagVMin);
    Surface.UVMax.v = Number(TSurfaceDocument::TagVMax);
    if (!(Surface.UVMin.v < Surface.UVMax.v)) throw ReadFailure(ResStrings::sVMinMax);

    Surface.GridSize =
        std::clamp(IntegerOfText(NotEmpty(TSurfaceDocument::TagGrid)), MinGridSize, MaxGridSize);

    // Formulas, and which parameters they use
    for (int k = 1; k <= 3; ++k) {
      std::string message;
      Functions[k - 1]->Compile(Take(k).toStdString(), VariableNames, message, ParameterNames);
      if (!message.empty()) throw ReadFailure(Named(message));
    }
    Surface.ParamUsed = ParametersUsedBy(Formulas());

    // Parameters: minimum, value, maximum; only used ones are checked
    for (int i = 0; i < 4; ++i) {
      const int tag = TSurfaceDocument::ParamMinTag(i);
      const bool used = Surface.ParamUsed[i];
      double& min = Surface.ParamRange[2 * i];
      double& max = Surface.ParamRange[2 * i + 1];
      double& value = Surface.ParamValue[i];
      min = Number(tag);
      value = Number(tag + 1);
      if (used && min > value) throw ReadFailure(ParamValueMessages[i]);
      max = Number(tag + 2);
      if (used && value > max) throw ReadFailure(ParamValueMessages[i]);
    }

    // Sphere
    Surface.CentreUV.u = Number(TSurfaceDocument::TagCentreU);
    Surface.CentreUV.v = Number(TSurfaceDocument::TagCentreV);
    Surface.Radius = Number(TSurfaceDocument::TagRadius);
    if (Surface.Radius < 0) throw ReadFailure(ResStrings::sNegativeRadius);

    for (TOCFunctDDDoubleSafe* function : Formulas()) {
      function->SetParameters(Surface.ParamValue);
      function->BuildDerivativeCode();
    }
  }

  const TFormulas& Formulas() const { return Functions; }

  const TFieldTexts& Fields;
  TEditFStrings Strings;
  TSurfaceDefinition Surface;
  const TFormulas Functions;
  // The field read last: where a failure stopped the reading.
  int Tag = 0;

 private:
  // The trimmed text of field tag, as the document keeps it.
  const QString& Take(int tag) {
    Tag = tag;
    Strings[tag] = TrimText(Fields[tag]);
    return Strings[tag];
  }
  // A numeric field holds a number: an empty one is named, since a file
  // must hold what the fields show.
  const QString& NotEmpty(int tag) {
    if (Take(tag).isEmpty()) throw ReadFailure(QString(ResStrings::sEmptyField).arg(FieldNames[tag]).toStdString());
    return Strings[tag];
  }
  double Number(int tag) {
    try {
      return EvaluateFieldText(NotEmpty(tag));
    } catch (const ReadFailure&) {
      throw;
    } catch (const std::exception& failure) {
      throw ReadFailure(Named(failure.what()));
    }
  }
  // The compiler's message about the field read last, after the field's name.
  std::string Named(const std::string& message) const { return std::string(FieldNames[Tag]) + ": " + message; }
};

}  // namespace

double EvaluateFieldText(const QString& text) {
  double value = 0;
  EvaluateText(text.toStdString(), value);
  return value;
}

TSurfaceDocument::TSurfaceDocument()
    : FunctionX(std::make_unique<TOCFunctDDDoubleSafe>()), FunctionY(std::make_unique<TOCFunctDDDoubleSafe>()),
      FunctionZ(std::make_unique<TOCFunctDDDoubleSafe>()) {
  for (auto& function : Spare) function = std::make_unique<TOCFunctDDDoubleSafe>();
  EditFStrings[-2] = SurfaceSignature;
  EditFStrings[-1] = SurfaceKindText;
  EditFStrings[0] = QString::number(SurfaceTextCount);
}

TSurfaceDocument::~TSurfaceDocument() = default;

std::optional<QString> TSurfaceDocument::Read(const TFieldTexts& fields) {
  TReading reading(fields, EditFStrings, Surface, {Spare[0].get(), Spare[1].get(), Spare[2].get()});
  try {
    reading.Run();
  } catch (const std::exception& failure) {
    File.FormRead = false;
    FaultTag = reading.Tag;
    return QString::fromStdString(failure.what());
  }
  if (!(reading.Strings == EditFStrings)) File.DataSaved = false;
  EditFStrings = reading.Strings;
  Surface = reading.Surface;
  std::swap(FunctionX, Spare[0]);
  std::swap(FunctionY, Spare[1]);
  std::swap(FunctionZ, Spare[2]);
  File.FormRead = true;
  File.FieldsTyped = false;
  return std::nullopt;
}

void TSurfaceDocument::SurfacePoint(TVector& P, double u, double v) const {
  const double uv[2] = {u, v};
  P.x = FunctionX->Evaluate(uv);
  P.y = FunctionY->Evaluate(uv);
  P.z = FunctionZ->Evaluate(uv);
  ThrowUnlessFiniteSurfacePoint(P);
}

// The coordinates of every point first, through the vector code, then the
// points in order: the first that is not finite fails as SurfacePoint would
// there.
void TSurfaceDocument::SurfacePoints(std::span<const double> U, std::span<const double> V,
                                     std::span<TVector> P) const {
  thread_local std::vector<double> x, y, z;
  for (auto* coordinate : {&x, &y, &z}) coordinate->resize(P.size());
  const double* uv[] = {U.data(), V.data()};
  EvaluateMany(*FunctionX, uv, x);
  EvaluateMany(*FunctionY, uv, y);
  EvaluateMany(*FunctionZ, uv, z);
  for (std::size_t i = 0; i < P.size(); ++i) {
    P[i] = {x[i], y[i], z[i]};
    ThrowUnlessFiniteSurfacePoint(P[i]);
  }
}

void TSurfaceDocument::SurfaceDerivatives(TVector& P, TVector& Pu, TVector& Pv, double u, double v) const {
  const double alongU[4] = {u, v, 1, 0};
  const double alongV[4] = {u, v, 0, 1};
  double unused = 0;
  FunctionX->EvaluateWithDerivative(alongU, P.x, Pu.x);
  FunctionX->EvaluateWithDerivative(alongV, unused, Pv.x);
  FunctionY->EvaluateWithDerivative(alongU, P.y, Pu.y);
  FunctionY->EvaluateWithDerivative(alongV, unused, Pv.y);
  FunctionZ->EvaluateWithDerivative(alongU, P.z, Pu.z);
  FunctionZ->EvaluateWithDerivative(alongV, unused, Pv.z);
  ThrowUnlessFiniteSurfacePoint(P);
}

TSurfaceKey TSurfaceDocument::SurfaceKey() const {
  TSurfaceKey key;
  for (int k = 0; k < 3; ++k) key.Formulas[k] = EditFStrings[k + 1];
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  const auto add = [&](double x) { key.Numbers.push_back(bits(x)); };
  // A parameter the formulas do not use changes nothing of the surface.
  const std::array<bool, 4> used = ParametersUsed();
  for (int i = 0; i < 4; ++i)
    if (used[i]) key.Parameters.push_back(bits(Surface.ParamValue[i]));
  for (double x : {Surface.UVMin.u, Surface.UVMin.v, Surface.UVMax.u, Surface.UVMax.v}) add(x);
  add(Surface.GridSize);
  return key;
}

std::array<bool, 4> TSurfaceDocument::ParametersUsed() const {
  return ParametersUsedBy({FunctionX.get(), FunctionY.get(), FunctionZ.get()});
}

QString TSurfaceDocument::WriteNumber(int tag, double value) {
  EditFStrings[tag] = QString::fromStdString(FixedText(4, value));
  File.DataSaved = false;
  if (!File.FormRead) File.FieldsTyped = true;
  return EditFStrings[tag];
}

void TSurfaceDocument::SetParameterValue(int i, double value) {
  Surface.ParamValue[i] = value;
  WriteNumber(ParamMinTag(i) + 1, value);
}

void TSurfaceDocument::ApplyParameterValues() {
  for (TOCFunctDDDoubleSafe* function : {FunctionX.get(), FunctionY.get(), FunctionZ.get()})
    function->SetParameters(Surface.ParamValue);
}

QStringList TSurfaceDocument::FileLines() const {
  QStringList lines;
  for (int index = TEditFStrings::First; index <= TEditFStrings::Last; ++index) lines.append(EditFStrings[index]);
  return lines;
}

// A file of another kind holds no texts this program can take.
std::optional<QString> TSurfaceDocument::Open(const QString& fileName) {
  if (!HasSurfaceExtension(fileName)) return QString(ResStrings::sBadFileExtension);
  const std::optional<TSurfaceFileTexts> file = ParseSurfaceLines(ReadTextFile(fileName), fileName);
  if (!file || file->Kind != 0) return QString(ResStrings::sBadFileType);
  for (int text = 1; text <= file->Texts.size(); ++text) EditFStrings[text] = file->Texts[text - 1];
  File.CurrentFileName = QFileInfo(fileName).absoluteFilePath();
  return std::nullopt;
}

void TSurfaceDocument::Save(const QString& fileName) {
  WriteTextFile(fileName, FileLines());
  File.CurrentFileName = fileName;
  File.DataSaved = true;
}

// The untouched start-up sample, never read by a Draw, is no work of the
// user's.
bool TSurfaceDocument::HasUnsavedWork() const { return File.FieldsTyped || (File.FormRead && !File.DataSaved); }
