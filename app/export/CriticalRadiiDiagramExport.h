// The diagram of the critical radii over a family of cuts of the surface
// drawn: the family the user names (the centre's u with its v kept, the
// centre's v with its u kept, or one parameter of the formulas), the diagram
// computed for it, and the diagram as a table (diagram.csv) and as a
// picture for a paper (diagram.svg, diagram.pdf).
#pragma once

#include <QByteArray>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "CriticalRadiiDiagram.h"
#include "FigureStyle.h"
#include "Vectors.h"

class TCut;
class TSurfaceDocument;
class TCanvas;
class WorkerPool;

enum class TDiagramSubject { CentreU, CentreV, P, Q, R, S };

struct TDiagramSettings {
  TDiagramSubject Subject = TDiagramSubject::CentreU;
  double From = 0, To = 0;
  int Samples = 0;
  bool operator==(const TDiagramSettings&) const = default;
};

// What a family's members are searched on besides the document's surface:
// the grid the surface was drawn with and the sphere's centre, kept in space
// by a parameter's family and on the surface by the centre's.
struct TDiagramCut {
  int CellsU = 0, CellsV = 0;
  TParameterPair CentreUV;
  TVector Centre;
};

bool IsParameterSubject(TDiagramSubject subject);
// The family's value at the cut: the centre's u or v, or the parameter's
// value among parameters.
double CutValueInFamily(TDiagramSubject subject, const TDiagramCut& cut, const std::array<double, 4>& parameters);
// 0..3 for p..s.
int ParameterOfSubject(TDiagramSubject subject);

inline constexpr int MinDiagramSamples = 2;
inline constexpr int MaxDiagramSamples = 9999;

inline constexpr const char* DiagramTableName = "diagram.csv";
inline constexpr const char* DiagramSvgName = "diagram.svg";
inline constexpr const char* DiagramPdfName = "diagram.pdf";
inline constexpr const char* DiagramTableHeader = "curve,kind,value,u,v,x,y,z,radius";

// The subjects by the names the command line gives them: "centre-u",
// "centre-v", "p", "q", "r", "s".
std::optional<TDiagramSubject> DiagramSubjectNamed(const QString& name);
QString DiagramSubjectName(TDiagramSubject subject);
// The family of parameter i, 0..3 for p..s.
TDiagramSubject DiagramSubjectOfParameter(int i);

// Why the family cannot be taken on the document's surface, or empty when
// it can: the centre's u or v beyond the rectangle, a parameter the
// formulas do not use, or one beyond its min or max.
QString DiagramFault(const TSurfaceDocument& document, const TDiagramSettings& settings);

// The diagram of the family on the surface drawn in the cut, on the grid it
// was drawn with. A parameter's family keeps the sphere's centre in space,
// as a parameter's marker does; the document's parameters are as before
// afterwards.
TCriticalRadiiDiagram FormDiagram(TCut& cut, const TDiagramSettings& settings,
                                  const TDiagramProgress& progress = {});
// The same for a document of its own, on any thread, with the workers
// given; the document's parameters are as before afterwards.
TCriticalRadiiDiagram DocumentDiagram(const TSurfaceDocument& document, const TDiagramCut& cut,
                                      const TDiagramSettings& settings, WorkerPool* workers,
                                      const TDiagramProgress& progress = {});

// The diagram of DocumentDiagram held against the certified search at its
// births and deaths and at the cut; stopped once cancelled answers true.
TDiagramConfirmation ConfirmDocumentDiagram(const TSurfaceDocument& document, const TDiagramCut& cut,
                                           const TDiagramSettings& settings, const TCriticalRadiiDiagram& diagram,
                                           WorkerPool* workers, const std::function<bool()>& cancelled = {});

// The grid and the centre of the cut drawn.
TDiagramCut FormDiagramCut(const TCut& cut);

// The values of the family at which a critical radius of the surface drawn
// in the cut passes radius, in ascending order; the document's parameters
// are as before afterwards.
std::vector<double> FormRadiusCrossings(TCut& cut, const TDiagramSettings& settings, double radius);

// diagram.csv: the header, notes starting with '#' (the family, its gaps
// with their messages, its births, deaths and changes of kind), then one
// line per critical point per sample, in the order of the samples.
QByteArray DiagramTable(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings);

// How the picture is drawn: on white for paper, on the curve view's ground
// in the screen's colours; with a title line, the ticks' values and the axes'
// names, or with the frame and its ticks alone.
struct TDiagramLook {
  QColor Ground = Qt::white;
  bool Labels = true;
  QString Title;
};
// The look the export's settings ask for, titled with the cut's file name;
// the screen's colours on the curve view's ground.
TDiagramLook DiagramLookOf(const TCut& cut, const TExportSettings& figures);

// The size of the picture, in points: a figure's width in a journal.
inline constexpr QSize DiagramPictureSize(504, 360);

// Where the plot of a diagram lies in a picture of a size, and how the
// family's value and the radius map into it and back.
struct TDiagramFrame {
  QRectF Plot;
  double ValueLow = 0, ValueHigh = 1, RadiusLow = 0, RadiusHigh = 1;
  QPointF At(double value, double radius) const;
  double ValueAt(double x) const;
  double RadiusAt(double y) const;
};
TDiagramFrame DiagramFrame(const QSize& size, const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings);
// The plot: the family's value across, the radius up, with ticks; each curve in its kind's colour, points of edges and corners
// and singular points lighter; births, deaths and changes of kind marked.
void DrawDiagram(TCanvas& canvas, const QSize& size, const TCriticalRadiiDiagram& diagram,
                 const TDiagramSettings& settings, const TDiagramLook& look = {});

// Writes diagram.csv, diagram.svg and diagram.pdf into folder, which must
// exist; returns their names. Throws SurfaceFileError naming a file that
// could not be written.
QStringList WriteDiagramExport(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings,
                               const QString& folder, const TDiagramLook& look = {});
