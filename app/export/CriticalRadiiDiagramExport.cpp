#include "CriticalRadiiDiagramExport.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "Canvas.h"
#include "CriticalRadii.h"
#include "Cut.h"
#include "FRenderSurface.h"
#include "SurfaceDocument.h"
#include "NamedChoice.h"
#include "OCFunctDDDoubleSafe.h"
#include "VectorPicture.h"
#include "ViewExport.h"
#include "WorkerPool.h"

namespace {

const char* const SubjectNames[] = {"centre-u", "centre-v", "p", "q", "r", "s"};
// The axis labels of the picture.
const char* const SubjectCaptions[] = {"centre u", "centre v", "p", "q", "r", "s"};
const char* const RadiusCaption = "radius";
const char* const DiagramTitle = "Orbicut critical radii diagram";

const char* const EventNames[] = {"birth", "death", "kind change"};

// The plot's margins inside the picture, in points: room for the tick
// labels and the axis captions.
constexpr double LeftMargin = 58, RightMargin = 14, TopMargin = 14, BottomMargin = 44;
constexpr double TickLength = 4;
constexpr int WantedTicks = 6;
constexpr double CurveWidth = 1.4, LightCurveWidth = 0.8, AxisWidth = 0.8;
constexpr double EventMarkRadius = 3;
constexpr int LabelPointSize = 9;
// A light curve keeps this share of its kind's colour, the rest white.
constexpr double LightShare = 0.45;
// Above the highest radius and below zero the plot leaves this part of the
// highest radius free.
constexpr double HeadRoom = 0.05;
const QColor GapColour(0xE8, 0xE8, 0xE8);
const QColor AxisColour(0x00, 0x00, 0x00);
const QColor EventColour(0x00, 0x00, 0x00);

bool IsParameter(TDiagramSubject subject) { return subject >= TDiagramSubject::P; }
int ParameterIndex(TDiagramSubject subject) {
  return static_cast<int>(subject) - static_cast<int>(TDiagramSubject::P);
}

// Points of edges and corners and singular points: drawn lighter, so that
// the curves of the surface's own minima, saddles and maxima stand out.
bool Light(TCriticalRadiusKind kind) {
  return kind != TCriticalRadiusKind::Minimum && kind != TCriticalRadiusKind::Maximum &&
         kind != TCriticalRadiusKind::Saddle;
}

QColor CurveColour(TCriticalRadiusKind kind) {
  const QColor full = CriticalKindColour(kind);
  if (!Light(kind)) return full;
  const auto mix = [](int c) { return static_cast<int>(std::lround(LightShare * c + (1 - LightShare) * 255)); };
  return QColor(mix(full.red()), mix(full.green()), mix(full.blue()));
}

// A tick every 1, 2 or 5 times a power of ten, about wanted ticks over span.
double TickStep(double span, int wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10, std::floor(std::log10(raw)));
  for (double multiple : {1.0, 2.0, 5.0})
    if (multiple * power >= raw) return multiple * power;
  return 10 * power;
}

// Maps the family's value and the radius into the plot.
struct TPlotFrame {
  QRectF Plot;
  double ValueLow = 0, ValueHigh = 1, RadiusLow = 0, RadiusHigh = 1;
  QPointF At(double value, double radius) const {
    return {Plot.left() + (value - ValueLow) / (ValueHigh - ValueLow) * Plot.width(),
            Plot.bottom() - (radius - RadiusLow) / (RadiusHigh - RadiusLow) * Plot.height()};
  }
};

TPlotFrame FrameFor(const QSize& size, const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings) {
  TPlotFrame frame;
  frame.Plot = QRectF(LeftMargin, TopMargin, size.width() - LeftMargin - RightMargin,
                      size.height() - TopMargin - BottomMargin);
  frame.ValueLow = std::min(settings.From, settings.To);
  frame.ValueHigh = std::max(settings.From, settings.To);
  if (!(frame.ValueHigh > frame.ValueLow)) frame.ValueHigh = frame.ValueLow + 1;
  double highest = 0;
  for (const TDiagramCurve& curve : diagram.Curves)
    for (const TDiagramPoint& point : curve.Points) highest = std::max(highest, point.Row.Radius);
  const double top = highest > 0 ? highest : 1;
  frame.RadiusHigh = top * (1 + HeadRoom);
  // The radius 0 of a centre's own minimum stays clear of the axis.
  frame.RadiusLow = -top * HeadRoom;
  return frame;
}

QString TickLabel(double x, double step) {
  // A tick that rounding keeps off zero is zero.
  return QString::number(std::fabs(x) < step / 1e6 ? 0.0 : x, 'g', 6);
}

void DrawAxes(QPainter& painter, const TPlotFrame& frame, const TDiagramSettings& settings) {
  painter.setPen(QPen(AxisColour, AxisWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame.Plot);
  const QFontMetricsF metrics(painter.font());
  const double valueStep = TickStep(frame.ValueHigh - frame.ValueLow, WantedTicks);
  for (double x = std::ceil(frame.ValueLow / valueStep) * valueStep; x <= frame.ValueHigh + valueStep / 1e6;
       x += valueStep) {
    const QPointF at = frame.At(x, frame.RadiusLow);
    painter.drawLine(at, at - QPointF(0, TickLength));
    const QString label = TickLabel(x, valueStep);
    painter.drawText(QPointF(at.x() - metrics.horizontalAdvance(label) / 2, at.y() + TickLength + metrics.ascent()),
                     label);
  }
  const double radiusStep = TickStep(frame.RadiusHigh, WantedTicks);
  for (double r = 0; r <= frame.RadiusHigh; r += radiusStep) {
    const QPointF at = frame.At(frame.ValueLow, r);
    painter.drawLine(at, at + QPointF(TickLength, 0));
    const QString label = TickLabel(r, radiusStep);
    painter.drawText(QPointF(at.x() - TickLength - metrics.horizontalAdvance(label),
                             at.y() + metrics.ascent() / 2 - metrics.descent() / 2),
                     label);
  }
  const QString across = SubjectCaptions[static_cast<int>(settings.Subject)];
  painter.drawText(QPointF(frame.Plot.center().x() - metrics.horizontalAdvance(across) / 2,
                           frame.Plot.bottom() + TickLength + metrics.height() + metrics.ascent()),
                   across);
  painter.save();
  painter.translate(frame.Plot.left() - LeftMargin + metrics.ascent(), frame.Plot.center().y());
  painter.rotate(-90);
  painter.drawText(QPointF(-metrics.horizontalAdvance(RadiusCaption) / 2, 0), RadiusCaption);
  painter.restore();
}

// Each curve as paths, one for each stretch of one kind, in the colour of
// that kind (a stretch between two samples in the kind it reaches); the
// light ones first, so that the others lie above them.
void DrawCurves(QPainter& painter, const TPlotFrame& frame, const TCriticalRadiiDiagram& diagram) {
  const auto at = [&](const TDiagramPoint& point) { return frame.At(diagram.Values[point.Sample], point.Row.Radius); };
  const auto draw = [&](const QPainterPath& path, TCriticalRadiusKind kind) {
    const bool light = Light(kind);
    painter.setPen(QPen(CurveColour(kind), light ? LightCurveWidth : CurveWidth, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  };
  for (bool light : {true, false}) {
    for (const TDiagramCurve& curve : diagram.Curves) {
      const auto& points = curve.Points;
      if (points.size() == 1 && Light(points[0].Row.Kind) == light) {
        QPainterPath dot(at(points[0]));
        dot.lineTo(at(points[0]));
        draw(dot, points[0].Row.Kind);
      }
      QPainterPath path;
      TCriticalRadiusKind kind = points.front().Row.Kind;
      for (std::size_t k = 1; k < points.size(); ++k) {
        if (points[k].Row.Kind != kind || path.isEmpty()) {
          if (!path.isEmpty() && Light(kind) == light) draw(path, kind);
          kind = points[k].Row.Kind;
          path = QPainterPath(at(points[k - 1]));
        }
        path.lineTo(at(points[k]));
      }
      if (!path.isEmpty() && Light(kind) == light) draw(path, kind);
    }
  }
}

void DrawGaps(QPainter& painter, const TPlotFrame& frame, const TCriticalRadiiDiagram& diagram) {
  const int last = static_cast<int>(diagram.Values.size()) - 1;
  for (const TDiagramGap& gap : diagram.Gaps) {
    // From halfway to the sample before to halfway to the one after.
    const double value = diagram.Values[gap.Sample];
    const double before = gap.Sample > 0 ? (diagram.Values[gap.Sample - 1] + value) / 2 : value;
    const double after = gap.Sample < last ? (diagram.Values[gap.Sample + 1] + value) / 2 : value;
    const QPointF a = frame.At(before, frame.RadiusHigh), b = frame.At(after, frame.RadiusLow);
    painter.fillRect(QRectF(a, b).normalized(), GapColour);
  }
}

void DrawEvents(QPainter& painter, const TPlotFrame& frame, const TCriticalRadiiDiagram& diagram) {
  painter.setPen(QPen(EventColour, AxisWidth));
  for (const TDiagramEvent& event : diagram.Events) {
    const QPointF at = frame.At(event.Value, event.Radius);
    painter.setBrush(event.Kind == TDiagramEventKind::KindChange ? QBrush(Qt::white) : QBrush(EventColour));
    painter.drawEllipse(at, EventMarkRadius, EventMarkRadius);
  }
}

}  // namespace

std::optional<TDiagramSubject> DiagramSubjectNamed(const QString& name) { return ChoiceNamed<TDiagramSubject>(SubjectNames, name); }

QString DiagramSubjectName(TDiagramSubject subject) { return SubjectNames[static_cast<int>(subject)]; }

TDiagramSubject DiagramSubjectOfParameter(int i) {
  return static_cast<TDiagramSubject>(static_cast<int>(TDiagramSubject::P) + i);
}

QString DiagramFault(const TSurfaceDocument& document, const TDiagramSettings& settings) {
  const QString name = DiagramSubjectName(settings.Subject);
  double min = 0, max = 0;
  if (IsParameter(settings.Subject)) {
    const int i = ParameterIndex(settings.Subject);
    if (!document.Surface.ParamUsed[i]) return "The formulas do not use '" + name + "'";
    min = document.Surface.ParamRange[2 * i];
    max = document.Surface.ParamRange[2 * i + 1];
  } else {
    const bool alongU = settings.Subject == TDiagramSubject::CentreU;
    min = alongU ? document.Surface.UVMin.u : document.Surface.UVMin.v;
    max = alongU ? document.Surface.UVMax.u : document.Surface.UVMax.v;
  }
  const auto inRange = [&](double x) { return x >= min && x <= max; };
  if (!inRange(settings.From) || !inRange(settings.To)) {
    return QString("The diagram's '%1' must stay between %2 and %3")
        .arg(name, QString::number(min), QString::number(max));
  }
  return {};
}

namespace {

// The centre's families share the form's formulas among all threads (their
// codes may run on many at once); a parameter's family sets the formulas'
// parameters for each member, so its members are searched one at a time.
TCriticalRadiiFamily FormFamily(TCut& cut, const TDiagramSettings& settings) {
  const TParameterPair low = cut.Document.Surface.UVMin, high = cut.Document.Surface.UVMax;
  const int cellsU = cut.Renderer->CellsU, cellsV = cut.Renderer->CellsV;
  const auto searchAbout = [&cut, low, high, cellsU, cellsV](const TVector& centre) {
    TCriticalRadiiSearch search;
    search.Point = [&cut](const TParameterPair& P) {
      TVector X;
      cut.Document.SurfacePoint(X, P.u, P.v);
      return X;
    };
    search.Jet = [&cut](const TParameterPair& P) {
      TSurfaceJet J;
      cut.Document.SurfaceDerivatives(J.X, J.Xu, J.Xv, P.u, P.v);
      return J;
    };
    search.Centre = centre;
    search.Low = low;
    search.High = high;
    search.CellsU = cellsU;
    search.CellsV = cellsV;
    return search;
  };
  TCriticalRadiiFamily family;
  family.From = settings.From;
  family.To = settings.To;
  family.Samples = settings.Samples;
  if (IsParameter(settings.Subject)) {
    const int i = ParameterIndex(settings.Subject);
    family.SearchAt = [&cut, i, searchAbout](double value, unsigned) {
      std::array<double, 4> parameters = cut.Document.Surface.ParamValue;
      parameters[i] = value;
      for (TOCFunctDDDoubleSafe* function : {cut.Document.FunctionX.get(), cut.Document.FunctionY.get(), cut.Document.FunctionZ.get()})
        function->SetParameters(parameters);
      return searchAbout(cut.Sphere.Centre);
    };
  } else {
    const bool alongU = settings.Subject == TDiagramSubject::CentreU;
    family.Lanes = WorkerPool::OrCallerAlone(cut.Renderer->Workers).Threads();
    family.SearchAt = [&cut, alongU, searchAbout](double value, unsigned) {
      const TParameterPair& kept = cut.Sphere.CentreUV;
      TVector C;
      cut.Document.SurfacePoint(C, alongU ? value : kept.u, alongU ? kept.v : value);
      return searchAbout(C);
    };
  }
  return family;
}

// The formulas' parameters as the fields hold them, after a parameter's
// family.
void RestoreParameters(TCut& cut) {
  for (TOCFunctDDDoubleSafe* function : {cut.Document.FunctionX.get(), cut.Document.FunctionY.get(), cut.Document.FunctionZ.get()})
    function->SetParameters(cut.Document.Surface.ParamValue);
}

}  // namespace

TCriticalRadiiDiagram FormDiagram(TCut& cut, const TDiagramSettings& settings,
                                  const TDiagramProgress& progress) {
  TCriticalRadiiDiagram diagram = BuildCriticalRadiiDiagram(FormFamily(cut, settings), cut.Renderer->Workers, progress);
  RestoreParameters(cut);
  return diagram;
}

std::vector<double> FormRadiusCrossings(TCut& cut, const TDiagramSettings& settings, double radius) {
  const TCriticalRadiiFamily family = FormFamily(cut, settings);
  std::vector<double> crossings =
      RadiusCrossings(family, BuildCriticalRadiiDiagram(family, cut.Renderer->Workers), radius);
  RestoreParameters(cut);
  return crossings;
}

QByteArray DiagramTable(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings) {
  QString table = QString(DiagramTableHeader) + '\n';
  table += QString("# family %1 from %2 to %3 in %4 samples\n")
               .arg(DiagramSubjectName(settings.Subject), ExactNumber(settings.From), ExactNumber(settings.To))
               .arg(settings.Samples);
  for (const TDiagramGap& gap : diagram.Gaps) {
    table += QString("# gap at %1: %2\n")
                 .arg(ExactNumber(diagram.Values[gap.Sample]), QString::fromStdString(gap.Message));
  }
  for (const TDiagramEvent& event : diagram.Events) {
    table += QString("# %1 at %2, radius %3: curve %4")
                 .arg(EventNames[static_cast<int>(event.Kind)], ExactNumber(event.Value), ExactNumber(event.Radius))
                 .arg(event.Curve);
    if (event.Partner >= 0) table += QString(" and curve %1").arg(event.Partner);
    table += '\n';
  }
  std::vector<std::vector<std::pair<int, const TDiagramPoint*>>> bySample(diagram.Values.size());
  for (int c = 0; c < static_cast<int>(diagram.Curves.size()); ++c)
    for (const TDiagramPoint& point : diagram.Curves[c].Points) bySample[point.Sample].push_back({c, &point});
  for (std::size_t k = 0; k < bySample.size(); ++k) {
    for (const auto& [curve, point] : bySample[k]) {
      const TCriticalRadius& row = point->Row;
      table += QStringList{QString::number(curve),     CriticalKindName(row),     ExactNumber(diagram.Values[k]),
                           ExactNumber(row.UV.u),      ExactNumber(row.UV.v),     ExactNumber(row.P.x),
                           ExactNumber(row.P.y),       ExactNumber(row.P.z),      ExactNumber(row.Radius)}
                   .join(',');
      table += '\n';
    }
  }
  return table.toUtf8();
}

void DrawDiagram(TCanvas& canvas, const QSize& size, const TCriticalRadiiDiagram& diagram,
                 const TDiagramSettings& settings) {
  QPainter& painter = canvas.Painter();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::white);
  QFont font = painter.font();
  font.setPointSize(LabelPointSize);
  painter.setFont(font);
  const TPlotFrame frame = FrameFor(size, diagram, settings);
  DrawGaps(painter, frame, diagram);
  painter.save();
  painter.setClipRect(frame.Plot);
  DrawCurves(painter, frame, diagram);
  DrawEvents(painter, frame, diagram);
  painter.restore();
  DrawAxes(painter, frame, settings);
}

QStringList WriteDiagramExport(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings,
                               const QString& folder) {
  const auto draw = [&](TCanvas& canvas) { DrawDiagram(canvas, DiagramPictureSize, diagram, settings); };
  return WriteExportFiles(folder, {
                                      {DiagramTableName, DiagramTable(diagram, settings)},
                                      {DiagramSvgName, SvgPicture(DiagramPictureSize, DiagramTitle, draw)},
                                      {DiagramPdfName, PdfPicture(DiagramPictureSize, DiagramTitle, draw)},
                                  });
}
