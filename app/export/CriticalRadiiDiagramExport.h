// The diagram of the critical radii over a family of cuts of the surface
// drawn: the family the user names (the centre's u with its v kept, the
// centre's v with its u kept, or one parameter of the formulas), the diagram
// computed for it, and the diagram as a table (diagram.csv) and as a
// picture for a paper (diagram.svg, diagram.pdf).
#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "CriticalRadiiDiagram.h"

class TCut;
class TSurfaceDocument;
class TCanvas;

enum class TDiagramSubject { CentreU, CentreV, P, Q, R, S };

struct TDiagramSettings {
  TDiagramSubject Subject = TDiagramSubject::CentreU;
  double From = 0, To = 0;
  int Samples = 0;
};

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

// The values of the family at which a critical radius of the surface drawn
// in the cut passes radius, in ascending order; the document's parameters
// are as before afterwards.
std::vector<double> FormRadiusCrossings(TCut& cut, const TDiagramSettings& settings, double radius);

// diagram.csv: the header, notes starting with '#' (the family, its gaps
// with their messages, its births, deaths and changes of kind), then one
// line per critical point per sample, in the order of the samples.
QByteArray DiagramTable(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings);

// The size of the picture, in points: a figure's width in a journal.
inline constexpr QSize DiagramPictureSize(504, 360);
// The plot on white: the family's value across, the radius up, with ticks
// and labels; each curve in its kind's colour, points of edges and corners
// and singular points lighter; births, deaths and changes of kind marked.
void DrawDiagram(TCanvas& canvas, const QSize& size, const TCriticalRadiiDiagram& diagram,
                 const TDiagramSettings& settings);

// Writes diagram.csv, diagram.svg and diagram.pdf into folder, which must
// exist; returns their names. Throws SurfaceFileError naming a file that
// could not be written.
QStringList WriteDiagramExport(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings,
                               const QString& folder);
