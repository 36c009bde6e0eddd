// Reading the form: the field texts become the numeric surface definition and
// three compiled formulas, checked in a fixed order; the first fault stops the
// reading and is the one message the user sees.
#include <QFrame>
#include <QLineEdit>
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "Beep.h"
#include "FBasicSurfForm.h"
#include "OCFunctDDDoubleSafe.h"
#include "ResStrings.h"

namespace {

constexpr int MinGridSize = 20, MaxGridSize = 127;
const char* const VariableNames = "uv";
const char* const ParameterNames = "pqrs";
const char* const UsedParameterLetters = "PQRS";

const char* const ParamValueMessages[4] = {ResStrings::sPValue, ResStrings::sQValue,
                                           ResStrings::sRValue, ResStrings::sSValue};

class ReadFormFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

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
  if (!ok) throw ReadFormFailure(QString("'%1' is not a valid integer value").arg(text).toStdString());
  return value;
}

QString DefaultFromNumber(double x) { return QString::fromStdString(FixedText(4, x)); }

}  // namespace

double EvaluateFieldText(const QString& text) {
  double value = 0;
  EvaluateText(text.toStdString(), value);
  return value;
}

void TBasicSurfForm::ReadField(int tag) { EditFStrings[tag] = TrimText(EditFields[tag]->text()); }

// Reads field tag; an empty text becomes defaultText in EditFStrings only.
double TBasicSurfForm::ReadNumber(int tag, const QString& defaultText) {
  ReadField(tag);
  if (EditFStrings[tag].isEmpty()) EditFStrings[tag] = defaultText;
  return EvaluateFieldText(EditFStrings[tag]);
}

std::uint8_t TBasicSurfForm::ReadForm() {
  const TEditFStrings before = EditFStrings;
  std::uint8_t result = 1;
  std::array<bool, 4> used{};
  try {
    // Parameter rectangle
    ReadField(TagUMin);
    Surface.UVMin.u = EvaluateFieldText(EditFStrings[TagUMin]);
    ReadField(TagUMax);
    Surface.UVMax.u = EvaluateFieldText(EditFStrings[TagUMax]);
    if (!(Surface.UVMin.u < Surface.UVMax.u)) throw ReadFormFailure(ResStrings::sUMinMax);
    ReadField(TagVMin);
    Surface.UVMin.v = EvaluateFieldText(EditFStrings[TagVMin]);
    ReadField(TagVMax);
    Surface.UVMax.v = EvaluateFieldText(EditFStrings[TagVMax]);
    if (!(Surface.UVMin.v < Surface.UVMax.v)) throw ReadFormFailure(ResStrings::sVMinMax);

    ReadField(TagGrid);
    Surface.GridSize = std::clamp(IntegerOfText(EditFStrings[TagGrid]), MinGridSize, MaxGridSize);

    // Formulas, and which parameters they use
    TOCFunctDDDoubleSafe* functions[3] = {FunctionX.get(), FunctionY.get(), FunctionZ.get()};
    for (int k = 1; k <= 3; ++k) {
      ReadField(k);
      std::string message;
      functions[k - 1]->Compile(EditFStrings[k].toStdString(), VariableNames, message,
                                ParameterNames);
      if (!message.empty()) throw ReadFormFailure(message);
    }
    used = ParametersUsed();

    // Parameters: minimum, value, maximum; only used ones are checked
    for (int i = 0; i < 4; ++i) {
      const int tag = ParamMinTag(i);
      double& min = Surface.ParamRange[2 * i];
      double& max = Surface.ParamRange[2 * i + 1];
      double& value = Surface.ParamValue[i];
      min = ReadNumber(tag, "-2");
      value = ReadNumber(tag + 1, DefaultFromNumber(min + 2));
      if (used[i] && min > value) throw ReadFormFailure(ParamValueMessages[i]);
      max = ReadNumber(tag + 2, DefaultFromNumber(value + 2));
      if (used[i] && value > max) throw ReadFormFailure(ParamValueMessages[i]);
    }

    // Sphere
    Sphere.CentreUV.u = ReadNumber(TagCentreU, "0");
    Sphere.CentreUV.v = ReadNumber(TagCentreV, "0");
    Sphere.Radius = std::abs(ReadNumber(TagRadius, "0.5"));

    for (TOCFunctDDDoubleSafe* function : functions) {
      function->SetParameters(Surface.ParamValue);
      function->BuildDerivativeCode();
    }
  } catch (const std::exception& failure) {
    Inform(QString::fromStdString(failure.what()));
    Beep();
    result = 2;
  }
  if (result == 1) {
    Surface.ParamUsed = used;
    PlaceCursors(used);
  }

  // Reading the texts a file holds keeps them saved.
  if (!(EditFStrings == before)) File.DataSaved = false;
  File.FormRead = result == 1;
  if (File.FormRead) File.FieldsTyped = false;
  EndDragsAndPicture();
  return result;
}

std::array<bool, 4> TBasicSurfForm::ParametersUsed() const {
  std::array<bool, 4> used{};
  for (const TOCFunctDDDoubleSafe* function : {FunctionX.get(), FunctionY.get(), FunctionZ.get()}) {
    const std::string& names = function->NamesUsed();
    for (int i = 0; i < 4; ++i)
      if (names.find(UsedParameterLetters[i]) != std::string::npos) used[i] = true;
  }
  return used;
}

// Shows the cursors of the used parameters at their values on the track.
void TBasicSurfForm::PlaceCursors(const std::array<bool, 4>& used) {
  for (int i = 0; i < 4; ++i) {
    ParamCursors[i]->setVisible(used[i]);
    if (used[i]) PlaceCursor(i);
  }
}
