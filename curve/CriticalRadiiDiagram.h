// The critical radii over a family of cuts: the surface or the sphere's
// centre changes with one value (the centre's u or v, or a parameter of the
// formulas), and each critical point of the distance is followed through the
// family as one curve of (value, radius) — the Cerf diagram of the family.
//
// At every sample of the family the critical radii are searched afresh, so
// that a pair born between two samples is caught; a point of one sample is
// followed to the next by Newton's method from its last place, so that a
// curve never jumps to another point that passes close by. Where a curve
// ends as its partner ends beside it (a pair of a minimum and a saddle, of a
// saddle and a maximum, or of an edge minimum and an edge maximum), the pair
// dies, and the value where it meets is found by halving the step; a pair
// that starts side by side is born the same way. Other curves start or end
// where their point crosses the rectangle's edge.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "DistanceCriticalPoints.h"
#include "WorkerPool.h"

struct TCriticalRadiiFamily {
  double From = 0, To = 0;
  // At least one; From alone for one.
  int Samples = 0;
  // The search for the member at Value. Lane, 0..Lanes-1, names a copy of
  // what the member's surface needs that one thread uses at a time: a
  // family whose members share one surface that changes with the value
  // (compiled formulas holding their parameters, say) has one lane and its
  // samples are taken in turn. The search, or what it calls, may throw
  // std::exception: that member is a gap, the exception's text its message.
  std::function<TCriticalRadiiSearch(double Value, unsigned Lane)> SearchAt;
  unsigned Lanes = 1;
};

struct TDiagramPoint {
  int Sample = 0;
  TCriticalRadius Row;
};

// One critical point through consecutive samples.
struct TDiagramCurve {
  std::vector<TDiagramPoint> Points;
};

enum class TDiagramEventKind { Birth, Death, KindChange };

struct TDiagramEvent {
  TDiagramEventKind Kind = TDiagramEventKind::Birth;
  double Value = 0;  // where it happens in the family
  double Radius = 0;
  // The curve that starts, ends or changes kind there, and for a pair the
  // other one.
  int Curve = 0;
  int Partner = -1;
};

// A sample whose member could not be searched.
struct TDiagramGap {
  int Sample = 0;
  std::string Message;
};

struct TCriticalRadiiDiagram {
  std::vector<double> Values;  // of the samples
  // The diagonal of the box of the surface's points at each sample, which
  // tells how much of a change of the distance is rounding.
  std::vector<double> Diagonals;
  std::vector<TDiagramCurve> Curves;
  std::vector<TDiagramEvent> Events;
  std::vector<TDiagramGap> Gaps;
  bool Cancelled = false;  // then nothing but the values is filled in
};

// Told, on any thread, after each sample searched how many of all are;
// false cancels the rest.
using TDiagramProgress = std::function<bool(int done, int total)>;

// The value of sample k of Samples: evenly from From to To, To itself the
// last.
double FamilyValue(const TCriticalRadiiFamily& Family, int k);

// The members are searched on the workers' threads, one lane a thread at a
// time; the curves are linked on the caller's thread, in lane 0.
TCriticalRadiiDiagram BuildCriticalRadiiDiagram(const TCriticalRadiiFamily& Family, WorkerPool* Workers,
                                                const TDiagramProgress& Progress = {});

// The values of the family at which a critical radius passes Radius: where
// the radius of a curve of Diagram, made for Family, crosses it between two
// samples (the step halved while the curve's point is followed), or meets
// it at a sample; in ascending order, each once.
std::vector<double> RadiusCrossings(const TCriticalRadiiFamily& Family, const TCriticalRadiiDiagram& Diagram,
                                    double Radius);

// The diagram held against the certified search of single members: on
// either side of each birth and death, the sample where the pair is and the
// one where it is not, and the member of a value of the family (the cut
// drawn), which is compared with the sample beside it that no event
// separates from it. A member is confirmed when its certified list is
// complete and holds the kinds the diagram holds there, as many of each
// (the points of the rectangle's edges and corners counted as one kind).
struct TDiagramConfirmation {
  int Events = 0;  // births and deaths
  int Confirmed = 0;
  bool CutConfirmed = false;
  bool Certified() const { return Confirmed == Events && CutConfirmed; }
};

// The certified list of the member at a value; it may throw, and the member
// is then not confirmed.
using TMemberCertifier = std::function<TCertifiedRadii(double Value)>;

// Whether the certified list of the member at Value confirms the diagram
// there.
bool CertifiedListAgrees(const TCriticalRadiiDiagram& Diagram, double Value, const TCertifiedRadii& Certified);

// Stopped, with what it has confirmed so far, once Cancelled answers true.
TDiagramConfirmation ConfirmCriticalRadiiDiagram(const TCriticalRadiiDiagram& Diagram, double CutValue,
                                                 const TMemberCertifier& Certify,
                                                 const std::function<bool()>& Cancelled = {});
