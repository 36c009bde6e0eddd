/*
 * Runs a search for critical radii on a low-priority thread and hands the answer back to the
 * owner's event loop. DetachedCriticalRadiiSearch first copies the formulas and grid points out of
 * a cut, so the search reads none of the live objects. Start leaves a request in the single slot
 * Next, Work takes it out and runs its finder, and Deliver posts the result through Receiver. Lock
 * guards Next, Latest and Stopping, while the atomics Wanted and Cancelled are also read without
 * it.
 */
#include "CriticalRadiiCertifier.h"

#include <QMetaObject>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <utility>
#include <vector>

#include "Cut.h"
#include "FRenderSurface.h"
#include "IntervalEvaluation.h"
#include "SurfaceDocument.h"

namespace {

const char* const OutsideTheDomain = "The surface has no point there.";

// The surface's formulas as they are now, for points and boxes.
class TFormulaCopy {
 public:
  explicit TFormulaCopy(const TSurfaceDocument& document)
      : Boxes(*document.FunctionX, *document.FunctionY, *document.FunctionZ),
        Points{formula::TIntervalFormula(*document.FunctionX), formula::TIntervalFormula(*document.FunctionY),
               formula::TIntervalFormula(*document.FunctionZ)} {}

  std::optional<interval::TSurfaceBoxJet> Box(const interval::TInterval& u, const interval::TInterval& v) const {
    return Boxes(u, v);
  }
  // The point with its derivatives, in extended precision as the compiled
  // code works; throws where a formula leaves its domain.
  TSurfaceJet Jet(const TParameterPair& P) const {
    using TJet = formula::TJetOf<long double>;
    std::array<TJet, 3> c;
    for (int k = 0; k < 3; ++k) {
      const std::optional<TJet> jet = Points[k].EvaluateAs<long double>(P.u, P.v);
      if (!jet) throw std::domain_error(OutsideTheDomain);
      c[k] = *jet;
    }
    // Gathers one part, such as the U derivative, from the three coordinates' jets into a vector.
    // Rounding to double happens only here, after the evaluation in long double.
    const auto vector = [&c](long double TJet::*part) {
      return TVector{static_cast<double>(c[0].*part), static_cast<double>(c[1].*part),
                     static_cast<double>(c[2].*part)};
    };
    return {vector(&TJet::Value), vector(&TJet::U), vector(&TJet::V)};
  }

 private:
  formula::TIntervalSurface Boxes;
  formula::TIntervalFormula Points[3];
};

}  // namespace

TCriticalRadiiSearch DetachedCriticalRadiiSearch(const TCut& cut) {
  // The callbacks share this one copy, so copying the search stays cheap and the formulas live as
  // long as a callback does.
  const auto formulas = std::make_shared<const TFormulaCopy>(cut.Document);
  const TRenderSurface& renderer = *cut.Renderer;
  TCriticalRadiiSearch search;
  search.Point = [formulas](const TParameterPair& P) { return formulas->Jet(P).X; };
  search.Jet = [formulas](const TParameterPair& P) { return formulas->Jet(P); };
  search.BoxJet = [formulas](const interval::TInterval& u, const interval::TInterval& v) {
    return formulas->Box(u, v);
  };
  search.Centre = cut.Sphere.Centre;
  search.Low = cut.Document.Surface.UVMin;
  search.High = cut.Document.Surface.UVMax;
  search.CellsU = renderer.CellsU;
  search.CellsV = renderer.CellsV;
  // The grid's points, as the renderer holds them now.
  auto grid = std::make_shared<std::vector<TVector>>();
  // There is one more point than cells in each direction. The points are stored with j running
  // fastest, so with CellsV = 3 there are 4 to a row and point (2, 1) is at 2 * 4 + 1 = 9.
  const int rows = renderer.CellsV + 1;
  grid->reserve(static_cast<std::size_t>(renderer.CellsU + 1) * rows);
  for (int i = 0; i <= renderer.CellsU; ++i)
    for (int j = 0; j < rows; ++j) grid->push_back(renderer.Vertices[i][j].Position);
  search.GridPoint = [grid, rows](int i, int j) { return (*grid)[static_cast<std::size_t>(i) * rows + j]; };
  return search;
}

// hardware_concurrency may return 0, hence at least one worker.
TCriticalRadiiCertifier::TCriticalRadiiCertifier()
    : Workers(std::max(1u, std::thread::hardware_concurrency()), TThreadPriority::Low), Thread([this] {
        SetThisThreadPriority(TThreadPriority::Low);
        Work();
      }) {}

// A request still waiting is dropped, as Work looks at Stopping before Next. Setting Cancelled
// lets a running finder end early, and the join keeps the members alive until it has.
TCriticalRadiiCertifier::~TCriticalRadiiCertifier() {
  {
    const std::lock_guard lock(Lock);
    Stopping = true;
    Cancelled = true;
  }
  Posted.notify_one();
  Thread.join();
}

void TCriticalRadiiCertifier::Start(TCriticalRadiiSearch Search, TCriticalRadiiFinder Finder, TDone Done) {
  {
    const std::lock_guard lock(Lock);
    // Overwrites a request that has not begun, whose Done is then not called.
    Next = TRequest{std::move(Search), std::move(Finder), std::move(Done), ++Latest};
    Wanted = Latest;
    Cancelled = true;
  }
  Posted.notify_one();
}

void TCriticalRadiiCertifier::Cancel() {
  const std::lock_guard lock(Lock);
  Next.reset();
  // A number that no request carries: after Start has given 1, Cancel makes Wanted 2, and the
  // answer numbered 1 is dropped.
  Wanted = ++Latest;
  Cancelled = true;
}

void TCriticalRadiiCertifier::Work() {
  for (;;) {
    TRequest request;
    {
      std::unique_lock lock(Lock);
      Posted.wait(lock, [this] { return Stopping || Next; });
      if (Stopping) return;
      request = std::move(*Next);
      Next.reset();
      // Cleared under the same lock that took the request. A Start or Cancel coming later sets the
      // flag again, so its cancellation cannot be lost.
      Cancelled = false;
    }
    request.Search.Cap.Cancelled = &Cancelled;
    try {
      TCertifiedRadii found = request.Finder(request.Search, &Workers);
      Deliver(request.Number, request.Done, std::move(found), nullptr);
    } catch (...) {
      // An exception leaving the thread's function would end the program, so it travels to Done as
      // the failure.
      Deliver(request.Number, request.Done, std::nullopt, std::current_exception());
    }
  }
}

// Checked again on the owner's thread: a request made after the answer was
// posted outdates it.
void TCriticalRadiiCertifier::Deliver(std::uint64_t number, const TDone& done, std::optional<TCertifiedRadii> found,
                                      std::exception_ptr failure) {
  if (Wanted != number) return;
  QMetaObject::invokeMethod(
      &Receiver,
      [this, number, done, found = std::move(found), failure] {
        if (Wanted == number) done(found ? &*found : nullptr, failure);
      },
      Qt::QueuedConnection);
}
