// The critical radii of the sphere for the surface drawn: the radii at which
// the cut changes shape, as the cut keeps them, the main window shows them in their
// window and marks them on the surface view, and as the export, the print
// and the film take them.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "DistanceCriticalPoints.h"
#include "RenderedDefinition.h"

class TCriticalRadiiCertifier;
class TCut;
class TSurfaceDocument;
struct TSphereState;

inline constexpr const char* CriticalTableName = "critical.csv";
inline constexpr const char* CriticalTableHeader = "kind,u,v,x,y,z,radius";

// Where a choice takes the radius: to the critical radius itself, where the
// curve is singular at a saddle, or just below or just above it, so that
// the two shapes can be compared.
enum class TCriticalSide { At, JustBelow, JustAbove };

// The kind as the program names it: "minimum", "maximum", "saddle",
// "singular point of the parametrisation", "corner", "edge minimum", "edge
// maximum"; a degenerate point is a "degenerate saddle", and so on.
QString CriticalKindName(const TCriticalRadius& row);

// The text that reads back as exactly x, in the fixed notation the formulas
// read: a text of four characters would miss a critical radius by up to a
// few thousandths.
QString ExactFieldText(double x);

// The colour of a kind's marks on the surface view and of its curves in the
// diagram of a family.
QColor CriticalKindColour(TCriticalRadiusKind kind);

// The radius a choice of row reaches. Just below and just above lie
// 1/1000 of the surface's box diagonal away, or a quarter of the way to
// the next listed radius when that is nearer, and never below zero.
double ReachedRadius(const std::vector<TCriticalRadius>& rows, std::size_t row, TCriticalSide side,
                     double boxDiagonal);

// The row a key step reaches from the radius drawn: the first one with a
// larger radius (direction 1) or the last one with a smaller radius
// (direction -1), when there is one. Rows of one radius count as one, and
// a radius just below or above a row counts as that row's.
std::optional<std::size_t> SteppedRow(const std::vector<TCriticalRadius>& rows, double radius, int direction,
                                      double boxDiagonal);

// What the list is known to hold: "certified complete", when interval
// arithmetic proved that no critical point is missing, or "n places
// unresolved", the places it could not decide (each a row of its own, or,
// where the work cap stopped the search, only counted).
QString CriticalStateText(int unresolved);

// critical.csv: the header, then one line per row in ascending order of the
// radius, the numbers as they read back exactly, then the state as a comment
// line "# " state.
QByteArray CriticalRadiiTable(const std::vector<TCriticalRadius>& rows, const QString& state);

// The line of the printed definition below the sphere's: "Critical radii =
// " and the radii to five digits, each once and in brackets, or "none
// found".
std::string CriticalRadiiPrintLine(const std::vector<TCriticalRadius>& rows);

// How a list is wanted: certified in full (an export, a print, a film,
// --critical), or at once for a live step of the window, which shows the
// grid's answer until the certification, run beside the steps, replaces it.
enum class TCertification { Complete, Live };

// The state of a list that holds the grid's answer while its certification
// runs.
inline constexpr const char* NotYetCertifiedText = "not yet certified";

// The search the list runs. It starts out as FindCertifiedCriticalRadii;
// tests replace it to see how the list takes a search that fails.
// The search of the document's surface about centre over its rectangle,
// started from a grid of cellsU by cellsV cells.
TCriticalRadiiSearch DocumentSearch(const TSurfaceDocument& document, const TVector& centre, int cellsU, int cellsV);

using TCriticalRadiiFinder = std::function<TCertifiedRadii(const TCriticalRadiiSearch&, WorkerPool*)>;
extern TCriticalRadiiFinder FindCriticalRadiiOfSurface;

// The list for the surface a cut has drawn and its sphere's centre. It is
// found again only when the surface or the centre changed
// since: a new radius keeps it.
class TCriticalRadiiList {
 public:
  explicit TCriticalRadiiList(const TCut& cut);
  ~TCriticalRadiiList();

  // Found now if it is out of date, or when a complete list is asked for
  // and the one at hand is the grid's; empty while no surface is drawn. A
  // live list that is out of date is the grid's answer, certified beside
  // the steps; a failure of that certification is thrown by the next live
  // look at the list of the same surface and centre.
  const std::vector<TCriticalRadius>& Current(TCertification Depth = TCertification::Complete);
  // Whether Current would find the list again.
  bool OutOfDate() const;
  // The rows as last found, current or not, and how many times the list has
  // been found: a new count is a new list.
  const std::vector<TCriticalRadius>& Rows() const { return Found; }
  std::uint64_t Finds() const { return FindCount; }
  // Counts every change of the rows: a new list, or its certified rows in
  // place of the grid's.
  std::uint64_t Revision() const { return RowsRevision; }
  // The state of the rows as last found.
  QString State() const { return Certifying ? QString(NotYetCertifiedText) : CriticalStateText(Unresolved); }
  // While the list is certified complete and belongs to the surface and
  // the centre of sphere, the places of its minima and maxima and of its
  // points of unsure kind: all that a closed piece of the cut may surround.
  std::optional<std::vector<TExtremumPlace>> ProvenExtrema(const TSphereState& sphere) const;
  // Called when certified rows have replaced the grid's, or the
  // certification failed.
  std::function<void()> Certified;
  // The rows as last found, with what the certification left of them; a
  // list still certifying counts as cut short.
  TCertifiedRadii CertifiedRows() const { return {Found, Unresolved, Certifying}; }

  // The row the user chose last and the radius that reached, while the list
  // it belongs to stands.
  struct TChoice {
    std::size_t Row = 0;
    double Radius = 0;
  };
  std::optional<TChoice> Chosen;
  std::optional<std::size_t> ChosenRow() const {
    return Chosen ? std::optional<std::size_t>(Chosen->Row) : std::nullopt;
  }

 private:
  // What the list depends on: the surface's grid and the centre, as bit
  // patterns.
  struct TBasis {
    TSurfaceKey Surface;
    std::array<std::uint64_t, 5> Centre{};
    bool operator==(const TBasis&) const = default;
  };
  TBasis BasisOf(const TSphereState& sphere) const;
  std::optional<TBasis> BasisNow() const;
  TCriticalRadiiSearch Search() const;
  void Take(std::vector<TCriticalRadius> rows, int unresolved);
  void StartLiveList(const TBasis& basis);
  void TakeCertified(const TBasis& basis, const TCertifiedRadii* found, std::exception_ptr failure);

  const TCut& Cut;
  std::vector<TCriticalRadius> Found;
  int Unresolved = 0;
  // Found holds the grid's answer while the certification runs.
  bool Certifying = false;
  std::optional<TBasis> FoundFor;
  // The certification of this basis failed so.
  std::optional<TBasis> FailedFor;
  std::exception_ptr Failure;
  std::uint64_t FindCount = 0, RowsRevision = 0;
  std::unique_ptr<TCriticalRadiiCertifier> Certifier;
};
