/*
 * Builds, checks, tabulates and draws the diagram of critical radii over a family of cuts, in
 * which the sphere's centre moves along u or v or one formula parameter runs through a range.
 * DocumentFamily turns the document and the cut into a function from family value to search, which
 * the diagram builder, the confirmation and the radius crossings then call for the values they
 * need. A parameter's family writes into the document's own formulas, so every entry point that
 * runs a family ends by putting the parameters back. The finished diagram goes one way to
 * DiagramTable as text and another to DrawDiagram, which maps values and radii to points through
 * TDiagramFrame.
 */
#include "CriticalRadiiDiagramExport.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

#include "Canvas.h"
#include "CriticalRadii.h"
#include "CurveFigure.h"
#include "Cut.h"
#include "FigureLabels.h"
#include "FRenderSurface.h"
#include "IntervalEvaluation.h"
#include "SurfaceDocument.h"
#include "NamedChoice.h"
#include "OCFunctDDDoubleSafe.h"
#include "VectorPicture.h"
#include "SurfaceDocument.h"
#include "ViewExport.h"
#include "WorkerPool.h"

namespace {

// Indexed by the number of the TDiagramSubject, so the order must match that enum, as must
// SubjectCaptions below. DiagramSubjectNamed reads these spellings and DiagramTable writes them.
const char* const SubjectNames[] = {"centre-u", "centre-v", "p", "q", "r", "s"};
// The axis labels of the picture.
const char* const SubjectCaptions[] = {"centre u", "centre v", "p", "q", "r", "s"};
const char* const RadiusCaption = "radius";
const char* const DiagramTitle = "Orbicut critical radii diagram";

// Indexed by the number of the TDiagramEventKind; the words end up in the table's event lines.
const char* const EventNames[] = {"birth", "death", "kind change"};

// The plot's margins inside the picture, in points: room for the tick
// labels, the axis captions and, above, the title line.
constexpr double LeftMargin = 58, RightMargin = 14, TopMargin = 24, BottomMargin = 44;
// Measured from the picture's top edge; it has to stay below TopMargin so that the title sits
// above the plot.
constexpr double TitleBaseline = 16;
constexpr double TickLength = 4;
constexpr int WantedTicks = 6;
constexpr double CurveWidth = 1.4, LightCurveWidth = 0.8, AxisWidth = 0.8;
constexpr double EventMarkRadius = 3;
constexpr double LabelPoints = 9, TitlePoints = 10;
// A light curve keeps this share of its kind's colour, the rest white.
constexpr double LightShare = 0.45;
// Above the highest radius and below zero the plot leaves this part of the
// highest radius free.
constexpr double HeadRoom = 0.05;
const QColor GapColour(0xE8, 0xE8, 0xE8);

// Points of edges and corners and singular points: drawn lighter, so that
// the curves of the surface's own minima, saddles and maxima stand out.
bool Light(TCriticalRadiusKind kind) {
  // The test names the strong kinds, so a kind added to the enum counts as light until it is
  // listed here.
  return kind != TCriticalRadiusKind::Minimum && kind != TCriticalRadiusKind::Maximum &&
         kind != TCriticalRadiusKind::Saddle;
}

QColor CurveColour(TCriticalRadiusKind kind) {
  const QColor full = CriticalKindColour(kind);
  if (!Light(kind)) return full;
  // Mixes one channel with white: 0 becomes 0.55 * 255 = 140, 200 becomes 230, and 255 stays 255.
  // The result is an opaque colour rather than a transparent one, so light curves that cross do
  // not darken each other.
  const auto mix = [](int c) { return static_cast<int>(std::lround(LightShare * c + (1 - LightShare) * 255)); };
  return QColor(mix(full.red()), mix(full.green()), mix(full.blue()));
}

}  // namespace

// Linear in both directions, with the radius flipped because y grows downwards in the picture.
// Needs ValueHigh above ValueLow and RadiusHigh above RadiusLow, which DiagramFrame guarantees for
// finite settings. Nothing is clamped: a value outside the range lands outside Plot.
QPointF TDiagramFrame::At(double value, double radius) const {
  return {Plot.left() + (value - ValueLow) / (ValueHigh - ValueLow) * Plot.width(),
          Plot.bottom() - (radius - RadiusLow) / (RadiusHigh - RadiusLow) * Plot.height()};
}

// The inverse of At for the horizontal direction; an x left of the plot gives a value below
// ValueLow.
double TDiagramFrame::ValueAt(double x) const { return ValueLow + (x - Plot.left()) / Plot.width() * (ValueHigh - ValueLow); }

double TDiagramFrame::RadiusAt(double y) const {
  return RadiusLow + (Plot.bottom() - y) / Plot.height() * (RadiusHigh - RadiusLow);
}

// Lays out the plot for a picture size. For 400 by 300 points the plot is 328 wide and 232 high,
// and with a highest radius of 2 the radius axis runs from -0.1 to 2.1.
TDiagramFrame DiagramFrame(const QSize& size, const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings) {
  TDiagramFrame frame;
  frame.Plot = QRectF(LeftMargin, TopMargin, size.width() - LeftMargin - RightMargin,
                      size.height() - TopMargin - BottomMargin);
  // The axis grows to the right even when the family runs from the higher value to the lower one.
  frame.ValueLow = std::min(settings.From, settings.To);
  frame.ValueHigh = std::max(settings.From, settings.To);
  // A family of a single value gets an axis of width 1, as At would otherwise divide by zero.
  if (!(frame.ValueHigh > frame.ValueLow)) frame.ValueHigh = frame.ValueLow + 1;
  double highest = 0;
  for (const TDiagramCurve& curve : diagram.Curves)
    for (const TDiagramPoint& point : curve.Points) highest = std::max(highest, point.Row.Radius);
  // Without curves, or with nothing but zero radii, the axis still needs a height, so 1 stands in
  // for the highest radius.
  const double top = highest > 0 ? highest : 1;
  frame.RadiusHigh = top * (1 + HeadRoom);
  // The radius 0 of a centre's own minimum stays clear of the axis.
  frame.RadiusLow = -top * HeadRoom;
  return frame;
}

namespace {

// The frame and its ticks; with labels the ticks' values, the axes' names
// and the title line above.
void DrawAxes(QPainter& painter, const TDiagramFrame& frame, const TDiagramSettings& settings, const TDiagramLook& look) {
  painter.setPen(QPen(InkOn(look.Ground), AxisWidth));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(frame.Plot);
  // Measured from the font the caller has set, so DrawDiagram must set the label font before this
  // runs.
  const QFontMetricsF metrics(painter.font());
  const double valueStep = TickStep(frame.ValueHigh - frame.ValueLow, WantedTicks);
  for (double x : TickValues(frame.ValueLow, frame.ValueHigh, valueStep)) {
    const QPointF at = frame.At(x, frame.RadiusLow);
    // Ticks point into the plot, which leaves the margin to the labels.
    painter.drawLine(at, at - QPointF(0, TickLength));
    if (!look.Labels) continue;
    const QString label = TickLabel(x, valueStep);
    painter.drawText(QPointF(at.x() - metrics.horizontalAdvance(label) / 2, at.y() + TickLength + metrics.ascent()),
                     label);
  }
  // The step and the ticks start from radius 0, not from RadiusLow, so the strip below zero
  // carries no negative labels.
  const double radiusStep = TickStep(frame.RadiusHigh, WantedTicks);
  for (double r : TickValues(0, frame.RadiusHigh, radiusStep)) {
    const QPointF at = frame.At(frame.ValueLow, r);
    painter.drawLine(at, at + QPointF(TickLength, 0));
    if (!look.Labels) continue;
    const QString label = TickLabel(r, radiusStep);
    // Right-aligned before the axis. Moving the baseline down by half of ascent minus descent
    // centres the digits on the tick: with 9 and 2 that is 3.5 points.
    painter.drawText(QPointF(at.x() - TickLength - metrics.horizontalAdvance(label),
                             at.y() + metrics.ascent() / 2 - metrics.descent() / 2),
                     label);
  }
  if (!look.Labels) return;
  QFont titleFont = FigureFont(TitlePoints);
  titleFont.setBold(true);
  // The bold font must not outlast the title, since the captions below are placed with metrics of
  // the label font.
  painter.save();
  painter.setFont(titleFont);
  painter.drawText(QPointF(frame.Plot.left(), TitleBaseline), look.Title);
  painter.restore();
  const QString across = SubjectCaptions[static_cast<int>(settings.Subject)];
  // The baseline lies one text height below that of the tick labels, so the caption forms a second
  // line under them.
  painter.drawText(QPointF(frame.Plot.center().x() - metrics.horizontalAdvance(across) / 2,
                           frame.Plot.bottom() + TickLength + metrics.height() + metrics.ascent()),
                   across);
  painter.save();
  // Plot.left() - LeftMargin is the picture's left edge; one ascent further in, the text turned by
  // -90 degrees fits inside the picture. After the turn, x runs upwards, so half the caption's
  // width centres it on the plot's height.
  painter.translate(frame.Plot.left() - LeftMargin + metrics.ascent(), frame.Plot.center().y());
  painter.rotate(-90);
  painter.drawText(QPointF(-metrics.horizontalAdvance(RadiusCaption) / 2, 0), RadiusCaption);
  painter.restore();
}

// Each curve as paths, one for each stretch of one kind, in the colour of
// that kind (a stretch between two samples in the kind it reaches); the
// light ones first, so that the others lie above them.
void DrawCurves(QPainter& painter, const TDiagramFrame& frame, const TCriticalRadiiDiagram& diagram) {
  const auto at = [&](const TDiagramPoint& point) { return frame.At(diagram.Values[point.Sample], point.Row.Radius); };
  const auto draw = [&](const QPainterPath& path, TCriticalRadiusKind kind) {
    const bool light = Light(kind);
    painter.setPen(QPen(CurveColour(kind), light ? LightCurveWidth : CurveWidth, Qt::SolidLine, Qt::RoundCap,
                        Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
  };
  // Lightness is tested for each stretch and not for each curve, so a curve that changes from a
  // light kind to a strong one is drawn partly in each pass.
  for (bool light : {true, false}) {
    for (const TDiagramCurve& curve : diagram.Curves) {
      const auto& points = curve.Points;
      if (points.size() == 1 && Light(points[0].Row.Kind) == light) {
        QPainterPath dot(at(points[0]));
        dot.lineTo(at(points[0]));
        draw(dot, points[0].Row.Kind);
      }
      QPainterPath path;
      // Needs at least one point in every curve. With exactly one point the loop below does not
      // run and the path stays empty.
      TCriticalRadiusKind kind = points.front().Row.Kind;
      for (std::size_t k = 1; k < points.size(); ++k) {
        // Starts a new stretch at the previous point, so that neighbouring stretches meet without
        // a break. For the kinds minimum, minimum, saddle, the first path joins points 0 and 1,
        // and the second runs from 1 to 2 in the saddle's colour.
        if (points[k].Row.Kind != kind || path.isEmpty()) {
          if (!path.isEmpty() && Light(kind) == light) draw(path, kind);
          kind = points[k].Row.Kind;
          path = QPainterPath(at(points[k - 1]));
        }
        path.lineTo(at(points[k]));
      }
      // The last stretch has no change of kind after it to trigger its drawing.
      if (!path.isEmpty() && Light(kind) == light) draw(path, kind);
    }
  }
}

void DrawGaps(QPainter& painter, const TDiagramFrame& frame, const TCriticalRadiiDiagram& diagram) {
  const int last = static_cast<int>(diagram.Values.size()) - 1;
  for (const TDiagramGap& gap : diagram.Gaps) {
    // From halfway to the sample before to halfway to the one after.
    const double value = diagram.Values[gap.Sample];
    // With values 0, 0.1 and 0.2, a gap at the middle sample covers 0.05 to 0.15, and one at the
    // first covers 0 to 0.05. Gaps at neighbouring samples therefore touch, and none reaches past
    // the ends of the family.
    const double before = gap.Sample > 0 ? (diagram.Values[gap.Sample - 1] + value) / 2 : value;
    const double after = gap.Sample < last ? (diagram.Values[gap.Sample + 1] + value) / 2 : value;
    const QPointF a = frame.At(before, frame.RadiusHigh), b = frame.At(after, frame.RadiusLow);
    // When the values run downwards, a lies to the right of b and the rectangle would have a
    // negative width without normalized().
    painter.fillRect(QRectF(a, b).normalized(), GapColour);
  }
}

// Births and deaths filled with ink, changes of kind with the ground.
void DrawEvents(QPainter& painter, const TDiagramFrame& frame, const TCriticalRadiiDiagram& diagram,
                const QColor& ground) {
  const QColor ink = InkOn(ground);
  painter.setPen(QPen(ink, AxisWidth));
  for (const TDiagramEvent& event : diagram.Events) {
    const QPointF at = frame.At(event.Value, event.Radius);
    // The brush is set anew for each event, as the two fillings alternate in whatever order the
    // events come.
    painter.setBrush(event.Kind == TDiagramEventKind::KindChange ? QBrush(ground) : QBrush(ink));
    painter.drawEllipse(at, EventMarkRadius, EventMarkRadius);
  }
}

}  // namespace

std::optional<TDiagramSubject> DiagramSubjectNamed(const QString& name) { return ChoiceNamed<TDiagramSubject>(SubjectNames, name); }

QString DiagramSubjectName(TDiagramSubject subject) { return SubjectNames[static_cast<int>(subject)]; }

// Relies on the enum listing P, Q, R and S after both centre subjects.
bool IsParameterSubject(TDiagramSubject subject) { return subject >= TDiagramSubject::P; }

// Gives 0 for P up to 3 for S, the index into ParamValue and ParamUsed. Meant only for subjects
// that pass IsParameterSubject; a centre subject would give a negative index.
int ParameterOfSubject(TDiagramSubject subject) {
  return static_cast<int>(subject) - static_cast<int>(TDiagramSubject::P);
}

// The place of the given cut on the family's axis: its own u or v, or the current value of the
// parameter that varies.
double CutValueInFamily(TDiagramSubject subject, const TDiagramCut& cut, const std::array<double, 4>& parameters) {
  switch (subject) {
    case TDiagramSubject::CentreU:
      return cut.CentreUV.u;
    case TDiagramSubject::CentreV:
      return cut.CentreUV.v;
    default:
      return parameters[ParameterOfSubject(subject)];
  }
}

// The inverse of ParameterOfSubject; i must lie between 0 and 3.
TDiagramSubject DiagramSubjectOfParameter(int i) {
  return static_cast<TDiagramSubject>(static_cast<int>(TDiagramSubject::P) + i);
}

// Returns an empty string when the settings can be used, otherwise the message for the user. It
// checks the subject and both ends of the range, not the number of samples.
QString DiagramFault(const TSurfaceDocument& document, const TDiagramSettings& settings) {
  const QString name = DiagramSubjectName(settings.Subject);
  double min = 0, max = 0;
  if (IsParameterSubject(settings.Subject)) {
    const int i = ParameterOfSubject(settings.Subject);
    if (!document.Surface.ParamUsed[i]) return "The formulas do not use '" + name + "'";
    // Lower and upper bounds alternate in ParamRange: for q, i is 1 and the bounds are entries 2
    // and 3.
    min = document.Surface.ParamRange[2 * i];
    max = document.Surface.ParamRange[2 * i + 1];
  } else {
    const bool alongU = settings.Subject == TDiagramSubject::CentreU;
    min = alongU ? document.Surface.UVMin.u : document.Surface.UVMin.v;
    max = alongU ? document.Surface.UVMax.u : document.Surface.UVMax.v;
  }
  // Both bounds belong to the range. A NaN fails both comparisons and is refused as well.
  const auto inRange = [&](double x) { return x >= min && x <= max; };
  if (!inRange(settings.From) || !inRange(settings.To)) {
    return QString("The diagram's '%1' must stay between %2 and %3")
        .arg(name, QString::number(min), QString::number(max));
  }
  return {};
}

namespace {

// The centre's families share the document's formulas among all threads
// (their codes may run on many at once); a parameter's family sets the
// formulas' parameters for each member, so its members are searched one at
// a time.
TCriticalRadiiFamily DocumentFamily(const TSurfaceDocument& document, const TDiagramCut& cut,
                                    const TDiagramSettings& settings, WorkerPool* workers) {
  // Holds the document by reference and the cut by copy. Both kinds of SearchAt keep a copy of
  // this lambda, so the family may outlive the cut but not the document.
  const auto searchAbout = [&document, cut](const TVector& centre) {
    return DocumentSearch(document, centre, cut.CellsU, cut.CellsV);
  };
  TCriticalRadiiFamily family;
  family.From = settings.From;
  family.To = settings.To;
  family.Samples = settings.Samples;
  if (IsParameterSubject(settings.Subject)) {
    const int i = ParameterOfSubject(settings.Subject);
    family.SearchAt = [&document, i, searchAbout, centre = cut.Centre](double value, unsigned) {
      // Starts from the document's values each time, so just the parameter i differs from the
      // fields, whatever member was searched before.
      std::array<double, 4> parameters = document.Surface.ParamValue;
      parameters[i] = value;
      // This changes the formulas the document itself uses. A search must be finished before
      // SearchAt is called for another value, and RestoreParameters has to follow the last one.
      for (TOCFunctDDDoubleSafe* function : {document.FunctionX.get(), document.FunctionY.get(), document.FunctionZ.get()})
        function->SetParameters(parameters);
      return searchAbout(centre);
    };
  } else {
    const bool alongU = settings.Subject == TDiagramSubject::CentreU;
    family.Lanes = WorkerPool::OrCallerAlone(workers).Threads();
    family.SearchAt = [&document, alongU, searchAbout, kept = cut.CentreUV](double value, unsigned) {
      TVector C;
      // One coordinate follows the family and the other stays with the cut: along u, the value 0.3
      // with a kept centre of (0.1, 0.7) gives the surface point at (0.3, 0.7).
      document.SurfacePoint(C, alongU ? value : kept.u, alongU ? kept.v : value);
      return searchAbout(C);
    };
  }
  return family;
}

// The formulas' parameters as the fields hold them, after a parameter's
// family.
void RestoreParameters(const TSurfaceDocument& document) {
  for (TOCFunctDDDoubleSafe* function : {document.FunctionX.get(), document.FunctionY.get(), document.FunctionZ.get()})
    function->SetParameters(document.Surface.ParamValue);
}

}  // namespace

// Copies the few numbers a family needs out of the cut, so the functions below can work from a
// document without the cut itself.
TDiagramCut FormDiagramCut(const TCut& cut) {
  return {cut.Renderer->CellsU, cut.Renderer->CellsV, cut.Sphere.CentreUV, cut.Sphere.Centre};
}

TCriticalRadiiDiagram DocumentDiagram(const TSurfaceDocument& document, const TDiagramCut& cut,
                                      const TDiagramSettings& settings, WorkerPool* workers,
                                      const TDiagramProgress& progress) {
  TCriticalRadiiDiagram diagram =
      BuildCriticalRadiiDiagram(DocumentFamily(document, cut, settings, workers), workers, progress);
  // Has to wait until the builder has returned, as its searches use the formulas. After a centre's
  // family it sets the values they already have.
  RestoreParameters(document);
  return diagram;
}

TCriticalRadiiDiagram FormDiagram(TCut& cut, const TDiagramSettings& settings, const TDiagramProgress& progress) {
  return DocumentDiagram(cut.Document, FormDiagramCut(cut), settings, cut.Renderer->Workers, progress);
}

// A member's boxes are read from the formulas once its parameters are set.
TDiagramConfirmation ConfirmDocumentDiagram(const TSurfaceDocument& document, const TDiagramCut& cut,
                                           const TDiagramSettings& settings, const TCriticalRadiiDiagram& diagram,
                                           WorkerPool* workers, const std::function<bool()>& cancelled) {
  const TCriticalRadiiFamily family = DocumentFamily(document, cut, settings, workers);
  // Called with one family value at a time. SearchAt comes first because it sets the parameters
  // that the interval evaluation must share with the search.
  const TMemberCertifier certify = [&](double value) {
    TCriticalRadiiSearch search = family.SearchAt(value, 0);
    const auto boxes =
        std::make_shared<formula::TIntervalSurface>(*document.FunctionX, *document.FunctionY, *document.FunctionZ);
    // The lambda shares ownership of the boxes, so they live as long as any copy of BoxJet, even
    // though std::function copies what it holds.
    search.BoxJet = [boxes](const interval::TInterval& u, const interval::TInterval& v) { return (*boxes)(u, v); };
    return FindCertifiedCriticalRadii(search, workers);
  };
  // Read from the document's fields, not from the formulas, whose parameters change while members
  // are certified.
  const double cutValue = CutValueInFamily(settings.Subject, cut, document.Surface.ParamValue);
  const TDiagramConfirmation confirmation = ConfirmCriticalRadiiDiagram(diagram, cutValue, certify, cancelled);
  RestoreParameters(document);
  return confirmation;
}

std::vector<double> FormRadiusCrossings(TCut& cut, const TDiagramSettings& settings, double radius) {
  const TCriticalRadiiFamily family = DocumentFamily(cut.Document, FormDiagramCut(cut), settings, cut.Renderer->Workers);
  // RadiusCrossings receives the family as well as the diagram, so the parameters are restored
  // only once it has returned too.
  std::vector<double> crossings = RadiusCrossings(family, BuildCriticalRadiiDiagram(family, cut.Renderer->Workers), radius);
  RestoreParameters(cut.Document);
  return crossings;
}

// Writes the header, then lines starting with # for the family, the gaps and the events, then one
// comma-separated row for each point of each curve.
QByteArray DiagramTable(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings) {
  QString table = QString(DiagramTableHeader) + '\n';
  table += QString("# family %1 from %2 to %3 in %4 samples\n")
               .arg(DiagramSubjectName(settings.Subject), ExactNumber(settings.From), ExactNumber(settings.To))
               .arg(settings.Samples);
  for (const TDiagramGap& gap : diagram.Gaps) {
    // Both texts go into a single arg call, which replaces the markers in one pass; a % followed
    // by a digit inside the message is then left as it is.
    table += QString("# gap at %1: %2\n")
                 .arg(ExactNumber(diagram.Values[gap.Sample]), QString::fromStdString(gap.Message));
  }
  for (const TDiagramEvent& event : diagram.Events) {
    table += QString("# %1 at %2, radius %3: curve %4")
                 .arg(EventNames[static_cast<int>(event.Kind)], ExactNumber(event.Value), ExactNumber(event.Radius))
                 .arg(event.Curve);
    // A negative Partner means that the event concerns one curve alone.
    if (event.Partner >= 0) table += QString(" and curve %1").arg(event.Partner);
    table += '\n';
  }
  // Regroups the points from curves to samples, so the rows run by family value and, within one
  // value, by curve number. If curve 0 has samples 0 and 1 and curve 1 has samples 1 and 2, the
  // rows are 0/0, 0/1, 1/1, 1/2 as curve/sample. The pointers refer into the diagram, which must
  // not change meanwhile.
  std::vector<std::vector<std::pair<int, const TDiagramPoint*>>> bySample(diagram.Values.size());
  for (int c = 0; c < static_cast<int>(diagram.Curves.size()); ++c)
    for (const TDiagramPoint& point : diagram.Curves[c].Points) bySample[point.Sample].push_back({c, &point});
  for (std::size_t k = 0; k < bySample.size(); ++k) {
    for (const auto& [curve, point] : bySample[k]) {
      const TCriticalRadius& row = point->Row;
      // The nine fields have to stay in step with the columns of DiagramTableHeader. The first is
      // the curve number used in the event lines, which lets a reader match the two.
      table += QStringList{QString::number(curve),     CriticalKindName(row),     ExactNumber(diagram.Values[k]),
                           ExactNumber(row.UV.u),      ExactNumber(row.UV.v),     ExactNumber(row.P.x),
                           ExactNumber(row.P.y),       ExactNumber(row.P.z),      ExactNumber(row.Radius)}
                   .join(',');
      table += '\n';
    }
  }
  return table.toUtf8();
}

TDiagramLook DiagramLookOf(const TCut& cut, const TExportSettings& figures) {
  const TFigureStyle style = figures.VectorStyle();
  // A style that names no ground falls back to the colour of a default TBrush, so the diagram has
  // a definite ground from which the ink can be chosen.
  return {CurveViewLook(style).Ground.value_or(TBrush().Color), figures.VectorLabels(), FigureTitle(cut.Document)};
}

// Paints from back to front: ground, gaps, curves, events, axes. The gaps come early so that their
// grey cannot cover a curve.
void DrawDiagram(TCanvas& canvas, const QSize& size, const TCriticalRadiiDiagram& diagram,
                 const TDiagramSettings& settings, const TDiagramLook& look) {
  QPainter& painter = canvas.Painter();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), look.Ground);
  painter.setFont(FigureFont(LabelPoints));
  const TDiagramFrame frame = DiagramFrame(size, diagram, settings);
  DrawGaps(painter, frame, diagram);
  painter.save();
  // Keeps curves and event marks out of the margins; a mark at the very first or last value shows
  // only its inner half. The axes follow after restore() because their labels lie outside the
  // plot.
  painter.setClipRect(frame.Plot);
  DrawCurves(painter, frame, diagram);
  DrawEvents(painter, frame, diagram, look.Ground);
  painter.restore();
  DrawAxes(painter, frame, settings, look);
}

QStringList WriteDiagramExport(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings,
                               const QString& folder, const TDiagramLook& look) {
  // One drawing routine serves both the SVG and the PDF, so the two pictures have the same size
  // and content. It refers to the arguments of this call and must not be kept beyond it.
  const auto draw = [&](TCanvas& canvas) { DrawDiagram(canvas, DiagramPictureSize, diagram, settings, look); };
  return WriteExportFiles(folder, {
                                      {DiagramTableName, DiagramTable(diagram, settings)},
                                      {DiagramSvgName, SvgPicture(DiagramPictureSize, DiagramTitle, draw)},
                                      {DiagramPdfName, PdfPicture(DiagramPictureSize, DiagramTitle, draw)},
                                  });
}
