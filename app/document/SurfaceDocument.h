// The surface document: the definition line for line as a surface file
// stores it, the numbers read from those texts, the three compiled
// coordinate formulas, the file that holds it and the files opened last. It
// knows no widgets: the
// window hands it the texts the user typed, and a reading or a file
// operation changes it only when it succeeds as a whole.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "RecentFiles.h"
#include "RenderedDefinition.h"
#include "SurfaceFile.h"
#include "Vectors.h"

class TOCFunctDDDoubleSafe;

// The surface definition line for line as a surface file stores it,
// indexed -2..SurfaceTextCount: signature, kind, count, then the texts of the
// fields with Tags 1..SurfaceTextCount.
class TEditFStrings {
 public:
  static constexpr int First = -2;
  static constexpr int Last = SurfaceTextCount;
  QString& operator[](int index) { return Lines[index - First]; }
  const QString& operator[](int index) const { return Lines[index - First]; }
  bool operator==(const TEditFStrings&) const = default;

 private:
  std::array<QString, Last - First + 1> Lines;
};

// The value of a numeric field's text, which may be any constant formula;
// a text that is none throws the compiler's message.
double EvaluateFieldText(const QString& text);

// The surface definition as numbers, as the last reading took them from the
// texts, with the sphere the texts ask for.
struct TSurfaceDefinition {
  TParameterPair UVMin, UVMax;
  std::int32_t GridSize = 0;
  std::array<double, 4> ParamValue{};
  std::array<double, 8> ParamRange{};  // pMin, pMax, qMin, qMax, rMin, rMax, sMin, sMax
  std::array<bool, 4> ParamUsed{};     // by the formulas of the last successful reading
  TParameterPair CentreUV;
  double Radius = 0;
};

// The file the document comes from, and whether the work in it is saved.
struct TFileState {
  QString CurrentFileName;
  bool DataSaved = false, PrintingNow = false;
  // A field was typed in since the texts were last read without a fault.
  bool FieldsTyped = false;
  // The last reading took every text without a fault.
  bool FormRead = false;
};

// The texts of the fields with Tags 1..SurfaceTextCount, as typed; index 0
// is not used.
using TFieldTexts = std::array<QString, SurfaceTextCount + 1>;

class TSurfaceDocument {
 public:
  // Tags of the texts
  static constexpr int TagUMin = 4, TagUMax = 5, TagVMin = 6, TagVMax = 7, TagGrid = 8;
  static constexpr int TagCentreU = 21, TagCentreV = 22, TagRadius = 23;
  // Tag of the minimum text of parameter i (0..3 for p, q, r, s); its value
  // and maximum texts follow.
  static constexpr int ParamMinTag(int i) { return 9 + 3 * i; }

  TSurfaceDocument();
  ~TSurfaceDocument();
  TSurfaceDocument(const TSurfaceDocument&) = delete;
  TSurfaceDocument& operator=(const TSurfaceDocument&) = delete;

  // Trims the texts, converts and checks the numbers in a fixed order,
  // compiles the three formulas and builds their derivative code. The first
  // fault is the message returned, a message of the compiler after the name
  // of its field; an empty numeric field and a negative radius are faults; then nothing but FormRead changes. A
  // reading that takes other texts than the document held makes it unsaved.
  std::optional<QString> Read(const TFieldTexts& fields);
  // The Tag of the field where the last failed reading stopped.
  int FaultTag = 0;

  // The surface and its derivatives along u and v at (u, v); a point beyond
  // the range of double throws the overflow of the compiled code.
  void SurfacePoint(TVector& P, double u, double v) const;
  // P[i] at (U[i], V[i]), for the grids and samples of many points.
  void SurfacePoints(std::span<const double> U, std::span<const double> V, std::span<TVector> P) const;
  void SurfaceDerivatives(TVector& P, TVector& Pu, TVector& Pv, double u, double v) const;
  // What the surface's grid depends on, for the records of what was found
  // from it.
  TSurfaceKey SurfaceKey() const;
  // Which of p, q, r, s the formulas compiled last name.
  std::array<bool, 4> ParametersUsed() const;

  // A number the program writes for the user: FixedText(4, value) as the
  // text of tag, which the document then no longer holds as saved. Returns
  // the text. Before the first reading the texts hold none of the fields,
  // so the field counts as typed in.
  QString WriteNumber(int tag, double value);
  // A parameter's value as its edge cursor or a film sets it, into the
  // definition and its text.
  void SetParameterValue(int i, double value);
  // The definition's parameter values into the compiled formulas.
  void ApplyParameterValues();

  // The lines of the surface file that holds the document.
  QStringList FileLines() const;
  // Takes the texts of the surface file fileName, which are read at the next
  // Draw, and the file's name. The whole file is checked first: a refused
  // file changes nothing and gives the message to show; a broken one
  // throws SurfaceFileError.
  std::optional<QString> Open(const QString& fileName);
  // Writes the file; the document is then held by it. A failed write throws
  // SurfaceFileError and changes nothing.
  void Save(const QString& fileName);

  // Work the user would lose: a field typed in since the texts were last
  // read without a fault, or a definition that a Draw or the mouse changed
  // since it was last opened or saved.
  bool HasUnsavedWork() const;

  TEditFStrings EditFStrings;
  TSurfaceDefinition Surface;
  TFileState File;
  std::unique_ptr<TOCFunctDDDoubleSafe> FunctionX, FunctionY, FunctionZ;
  // The files the user opened or saved last, which the window lists.
  TRecentFiles RecentFiles;

 private:
  // The formulas a reading compiles into; once it succeeds they change
  // places with the three above, whose code blocks the next reading reuses.
  std::array<std::unique_ptr<TOCFunctDDDoubleSafe>, 3> Spare;
};
