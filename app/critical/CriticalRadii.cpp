#include "CriticalRadii.h"

#include <QStringList>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <iterator>

#include "CriticalRadiiCertifier.h"
#include "Cut.h"
#include "SurfaceDocument.h"
#include "FRenderSurface.h"
#include "IntervalEvaluation.h"
#include "ViewExport.h"

namespace {

const char* const KindNames[] = {"minimum", "maximum", "saddle", "singular point of the parametrisation",
                                 "corner",  "edge minimum", "edge maximum"};

// The marks' colours, by kind in the order of TCriticalRadiusKind.
const QColor KindColours[] = {
    QColor(0x20, 0x60, 0xFF),  // minimum: blue
    QColor(0xFF, 0x30, 0x30),  // maximum: red
    QColor(0x10, 0xB0, 0x10),  // saddle: green
    QColor(0x90, 0x90, 0x90),  // singular point of the parametrisation: grey
    QColor(0xFF, 0xB0, 0x00),  // corner: amber
    QColor(0x40, 0xD0, 0xFF),  // edge minimum: sky blue
    QColor(0xFF, 0x80, 0xC0),  // edge maximum: pink
};

// Just below and just above a critical radius: this part of the surface's
// box diagonal away, far enough for the two shapes to differ on the screen,
// and no more than this part of the way to the next listed radius.
constexpr double JustRatio = 1e-3;
constexpr double JustShareOfGap = 1.0 / 4;
// Radii closer than this part of the box diagonal are one.
constexpr double SameRadiusRatio = 1e-12;

// The printed radii: enough digits to find them again in the window's list,
// few enough for the list to stay on the page. Each stands in brackets, so
// that a long list is wrapped after the commas between them, not after a
// decimal point.
constexpr int PrintedDigits = 5;
// A curve's extent in (u, v), in its kind's name.
constexpr int ExtentDigits = 5;

bool SameRadius(double a, double b, double boxDiagonal) {
  return std::fabs(a - b) <= SameRadiusRatio * std::max(boxDiagonal, std::fabs(a));
}

}  // namespace

TCriticalRadiiFinder FindCriticalRadiiOfSurface = FindCertifiedCriticalRadii;

QString CriticalKindName(const TCriticalRadius& row) {
  if (row.Curve) {
    const auto number = [](double x) { return QString::number(x, 'g', ExtentDigits); };
    return QString("curve of %1 (u %2..%3, v %4..%5)")
        .arg(row.Kind == TCriticalRadiusKind::Maximum ? "maxima" : "minima", number(row.ExtentLow.u),
             number(row.ExtentHigh.u), number(row.ExtentLow.v), number(row.ExtentHigh.v));
  }
  const QString name = KindNames[static_cast<int>(row.Kind)];
  return row.Degenerate ? "degenerate " + name : name;
}

QString ExactFieldText(double x) {
  char text[400];  // the longest double in fixed notation has 330 characters
  const auto end = std::to_chars(std::begin(text), std::end(text), x, std::chars_format::fixed).ptr;
  return QString::fromLatin1(text, static_cast<int>(end - text));
}

QColor CriticalKindColour(TCriticalRadiusKind kind) { return KindColours[static_cast<int>(kind)]; }

double ReachedRadius(const std::vector<TCriticalRadius>& rows, std::size_t row, TCriticalSide side,
                     double boxDiagonal) {
  const double r = rows[row].Radius;
  if (side == TCriticalSide::At) return r;
  double offset = JustRatio * boxDiagonal;
  for (const TCriticalRadius& other : rows)
    if (!SameRadius(other.Radius, r, boxDiagonal)) offset = std::min(offset, JustShareOfGap * std::fabs(other.Radius - r));
  return side == TCriticalSide::JustBelow ? std::max(r - offset, 0.0) : r + offset;
}

std::optional<std::size_t> SteppedRow(const std::vector<TCriticalRadius>& rows, double radius, int direction,
                                      double boxDiagonal) {
  // The radius drawn counts as that of the row whose radius it is, or lies
  // just below or above.
  double from = radius;
  for (std::size_t k = 0; k < rows.size(); ++k) {
    for (TCriticalSide side : {TCriticalSide::At, TCriticalSide::JustBelow, TCriticalSide::JustAbove})
      if (SameRadius(ReachedRadius(rows, k, side, boxDiagonal), radius, boxDiagonal)) from = rows[k].Radius;
  }
  const auto beyond = [&](const TCriticalRadius& row) {
    return !SameRadius(row.Radius, from, boxDiagonal) && (direction > 0 ? row.Radius > from : row.Radius < from);
  };
  if (direction > 0) {
    const auto next = std::ranges::find_if(rows, beyond);
    if (next == rows.end()) return std::nullopt;
    return static_cast<std::size_t>(next - rows.begin());
  }
  const auto previous = std::ranges::find_if(rows.rbegin(), rows.rend(), beyond);
  if (previous == rows.rend()) return std::nullopt;
  // The first row of that radius, as the table lists them.
  const double r = previous->Radius;
  const auto first = std::ranges::find_if(rows, [&](const TCriticalRadius& row) { return SameRadius(row.Radius, r, boxDiagonal); });
  return static_cast<std::size_t>(first - rows.begin());
}

QString CriticalStateText(int unresolved) {
  return unresolved == 0 ? QString("certified complete") : QString("%1 places unresolved").arg(unresolved);
}

QByteArray CriticalRadiiTable(const std::vector<TCriticalRadius>& rows, const QString& state) {
  QString table = QString(CriticalTableHeader) + '\n';
  for (const TCriticalRadius& row : rows) {
    table += QStringList{CriticalKindName(row), ExactNumber(row.UV.u), ExactNumber(row.UV.v), ExactNumber(row.P.x),
                         ExactNumber(row.P.y), ExactNumber(row.P.z), ExactNumber(row.Radius)}
                 .join(',');
    table += '\n';
  }
  table += "# " + state + '\n';
  return table.toUtf8();
}

std::string CriticalRadiiPrintLine(const std::vector<TCriticalRadius>& rows) {
  QStringList radii;
  for (const TCriticalRadius& row : rows) {
    const QString radius = "(" + QString::number(row.Radius, 'g', PrintedDigits) + ")";
    if (radii.isEmpty() || radii.last() != radius) radii.append(radius);
  }
  return ("Critical radii = " + (radii.isEmpty() ? QString("none found") : radii.join(", "))).toStdString();
}

TCriticalRadiiList::TBasis TCriticalRadiiList::BasisOf(const TSphereState& sphere) const {
  TBasis basis{Cut.Document.SurfaceKey(), {}};
  std::ranges::transform(std::array{sphere.CentreUV.u, sphere.CentreUV.v, sphere.Centre.x, sphere.Centre.y,
                                    sphere.Centre.z},
                         basis.Centre.begin(), [](double x) { return std::bit_cast<std::uint64_t>(x); });
  return basis;
}

std::optional<TCriticalRadiiList::TBasis> TCriticalRadiiList::BasisNow() const {
  if (!Cut.SurfaceReady) return std::nullopt;
  return BasisOf(Cut.Sphere);
}

bool TCriticalRadiiList::OutOfDate() const { return BasisNow() != FoundFor; }

TCriticalRadiiList::TCriticalRadiiList(const TCut& cut) : Cut(cut) {}
TCriticalRadiiList::~TCriticalRadiiList() = default;

// The grid the renderer sampled is the one the points are searched from:
// the surface's points at its vertices are at hand.
const std::vector<TCriticalRadius>& TCriticalRadiiList::Current(TCertification Depth) {
  const std::optional<TBasis> basis = BasisNow();
  if (Depth == TCertification::Live) {
    if (basis && basis == FailedFor) std::rethrow_exception(Failure);
    if (basis == FoundFor) return Found;
    if (basis) {
      StartLiveList(*basis);
      return Found;
    }
  } else if (basis == FoundFor && !Certifying) {
    return Found;
  }
  if (Certifier) Certifier->Cancel();
  // The list is recorded as that of the basis only once it is found: a
  // search that fails leaves the list out of date, to be searched again.
  TCertifiedRadii found = basis ? FindCriticalRadiiOfSurface(Search(), Cut.Renderer->Workers) : TCertifiedRadii{};
  // The grid's answer of this basis, now certified, is the same list.
  const bool certifiedNow = basis == FoundFor;
  if (!certifiedNow) {
    ++FindCount;
    Chosen.reset();
  }
  FoundFor = basis;
  FailedFor.reset();
  Take(std::move(found.Rows), found.Unresolved);
  if (certifiedNow && Certified) Certified();
  return Found;
}

// The grid's answer now, and its certification beside the steps.
void TCriticalRadiiList::StartLiveList(const TBasis& basis) {
  std::vector<TCriticalRadius> rows = FindCriticalRadii(Search(), Cut.Renderer->Workers);
  ++FindCount;
  Chosen.reset();
  FoundFor = basis;
  Take(std::move(rows), 0);
  Certifying = true;
  if (!Certifier) Certifier = std::make_unique<TCriticalRadiiCertifier>();
  Certifier->Start(DetachedCriticalRadiiSearch(Cut), FindCriticalRadiiOfSurface,
                   [this, basis](const TCertifiedRadii* found, std::exception_ptr failure) {
                     TakeCertified(basis, found, failure);
                   });
}

// The rows replace those of the grid while they belong to the list shown;
// the chosen row stays chosen where the certified list has its radius.
void TCriticalRadiiList::TakeCertified(const TBasis& basis, const TCertifiedRadii* found, std::exception_ptr failure) {
  if (FoundFor != basis || !Certifying) return;
  if (failure) {
    FailedFor = basis;
    Failure = failure;
    FoundFor.reset();
    Chosen.reset();
    Take({}, 0);
  } else {
    const std::optional<double> chosen = Chosen ? std::optional(Found[Chosen->Row].Radius) : std::nullopt;
    Take(found->Rows, found->Unresolved);
    const auto same = std::ranges::find_if(Found, [&](const TCriticalRadius& row) {
      return chosen && SameRadius(row.Radius, *chosen, Cut.Renderer->BoxDiagonal);
    });
    if (same == Found.end()) {
      Chosen.reset();
    } else if (Chosen) {
      Chosen->Row = static_cast<std::size_t>(same - Found.begin());
    }
  }
  if (Certified) Certified();
}

std::optional<std::vector<TExtremumPlace>> TCriticalRadiiList::ProvenExtrema(const TSphereState& sphere) const {
  if (!FoundFor || *FoundFor != BasisOf(sphere) || Certifying || Unresolved != 0) return std::nullopt;
  return ExtremumPlaces(Found);
}

void TCriticalRadiiList::Take(std::vector<TCriticalRadius> rows, int unresolved) {
  Found = std::move(rows);
  Unresolved = unresolved;
  Certifying = false;
  ++RowsRevision;
}

TCriticalRadiiSearch DocumentSearch(const TSurfaceDocument& document, const TVector& centre, int cellsU, int cellsV) {
  TCriticalRadiiSearch search;
  search.Point = [&document](const TParameterPair& P) {
    TVector X;
    document.SurfacePoint(X, P.u, P.v);
    return X;
  };
  search.Jet = [&document](const TParameterPair& P) {
    TSurfaceJet J;
    document.SurfaceDerivatives(J.X, J.Xu, J.Xv, P.u, P.v);
    return J;
  };
  search.Centre = centre;
  search.Low = document.Surface.UVMin;
  search.High = document.Surface.UVMax;
  search.CellsU = cellsU;
  search.CellsV = cellsV;
  return search;
}

TCriticalRadiiSearch TCriticalRadiiList::Search() const {
  const TSurfaceDocument& document = Cut.Document;
  const TRenderSurface& renderer = *Cut.Renderer;
  TCriticalRadiiSearch search = DocumentSearch(document, Cut.Sphere.Centre, renderer.CellsU, renderer.CellsV);
  search.GridPoint = [&renderer](int i, int j) { return renderer.Vertices[i][j].Position; };
  // Proven by interval arithmetic; the grid only tells rounding from change.
  const auto boxes =
      std::make_shared<formula::TIntervalSurface>(*document.FunctionX, *document.FunctionY, *document.FunctionZ);
  search.BoxJet = [boxes](const interval::TInterval& u, const interval::TInterval& v) { return (*boxes)(u, v); };
  return search;
}
