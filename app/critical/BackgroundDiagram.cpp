/*
 * Runs one diagram computation at a time for the window and hands its results back through
 * Receiver's event queue. Start copies the request into a new thread, Compute builds its own
 * document there and posts progress, outcome and confirmation, and each posted call compares its
 * run number with Runs before it reaches a callback. The threads share only the atomic flags of
 * TRun; Runs and Busy are plain members, so Start belongs on Receiver's thread, where the posted
 * calls read them.
 */
#include "BackgroundDiagram.h"

#include <QMetaObject>

#include <algorithm>
#include <bit>
#include <exception>
#include <utility>

#include "WorkerPool.h"

namespace {

// The texts a diagram does not depend on: the centre's, which the request
// holds as numbers, and the radius's; a parameter's value is held as a
// number too.
bool TextCounts(int tag) {
  if (tag == TSurfaceDocument::TagCentreU || tag == TSurfaceDocument::TagCentreV ||
      tag == TSurfaceDocument::TagRadius)
    return false;
  // The value's text sits one tag after the parameter's minimum; the texts of its range still
  // count.
  for (int i = 0; i < 4; ++i)
    if (tag == TSurfaceDocument::ParamMinTag(i) + 1) return false;
  return true;
}

// Compares bit patterns, so 0.0 and -0.0 differ, while a NaN equals a NaN of the same bits.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool SamePlace(const TVector& a, const TVector& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.z, b.z); }

}  // namespace

bool TDiagramRequest::SameDiagram(const TDiagramRequest& other) const {
  if (!(Settings == other.Settings) || Cut.CellsU != other.Cut.CellsU || Cut.CellsV != other.Cut.CellsV) return false;
  for (int tag = 1; tag < static_cast<int>(Texts.size()); ++tag)
    if (TextCounts(tag) && Texts[tag] != other.Texts[tag]) return false;
  const bool parameterFamily = IsParameterSubject(Settings.Subject);
  for (int i = 0; i < 4; ++i) {
    // The family sweeps this parameter, so its drawn value has no say.
    const bool own = parameterFamily && ParameterOfSubject(Settings.Subject) == i;
    if (!own && !SameBits(Parameters[i], other.Parameters[i])) return false;
  }
  // A parameter's family keeps the centre in space; the centre's keep one of
  // its coordinates.
  switch (Settings.Subject) {
    case TDiagramSubject::CentreU:
      // u is what this family varies, so only v has to agree.
      return SameBits(Cut.CentreUV.v, other.Cut.CentreUV.v);
    case TDiagramSubject::CentreV:
      return SameBits(Cut.CentreUV.u, other.Cut.CentreUV.u);
    default:
      return SamePlace(Cut.Centre, other.Cut.Centre);
  }
}

TDiagramRequest DiagramRequest(const TSurfaceDocument& document, const TDiagramCut& cut,
                               const TDiagramSettings& settings) {
  TDiagramRequest request;
  for (int tag = 1; tag < static_cast<int>(request.Texts.size()); ++tag) request.Texts[tag] = document.EditFStrings[tag];
  request.Parameters = document.Surface.ParamValue;
  request.Cut = cut;
  request.Settings = settings;
  return request;
}

struct TBackgroundDiagram::TRun {
  // Held by both the thread and the Threads list, so the flags outlive whichever lets go first.
  std::uint64_t Number = 0;
  std::atomic<bool> Cancelled = false;
  std::atomic<bool> Ended = false;
};

TBackgroundDiagram::TBackgroundDiagram(QObject* Receiver, std::function<void(int, int)> Progress,
                                       std::function<void(const TDiagramOutcome&)> Done,
                                       std::function<void(const TDiagramConfirmation&)> Confirmed)
    : Receiver(Receiver), Progress(std::move(Progress)), Done(std::move(Done)), Confirmed(std::move(Confirmed)) {}

TBackgroundDiagram::~TBackgroundDiagram() {
  // Earlier runs were already flagged by Start, so flagging the current one lets every join below
  // come to an end.
  Cancel();
  for (auto& [run, thread] : Threads) thread.join();
}

void TBackgroundDiagram::Start(const TDiagramRequest& request) {
  Cancel();
  // A run cancelled ends at its next sample; it is not waited for here.
  std::erase_if(Threads, [](auto& entry) {
    if (!entry.first->Ended) return false;
    // Ended is the thread's last store, so this join hardly waits; erasing a thread still joinable
    // would terminate the program.
    entry.second.join();
    return true;
  });
  Current = std::make_shared<TRun>();
  // From here on, calls an older run has already queued no longer match Runs and are dropped.
  Current->Number = ++Runs;
  Busy = true;
  Threads.emplace_back(Current, std::thread([this, request, run = Current] {
    Compute(request, *run);
    run->Ended = true;
  }));
}

// On the run's thread.
void TBackgroundDiagram::Compute(const TDiagramRequest& request, TRun& run) {
  const auto post = [this](auto call) { QMetaObject::invokeMethod(Receiver, std::move(call), Qt::QueuedConnection); };
  const std::uint64_t number = run.Number;
  TDiagramOutcome outcome;
  TSurfaceDocument document;
  if (const std::optional<QString> fault = document.Read(request.Texts)) {
    outcome.Failure = *fault;
    post([this, number, outcome] { Finish(number, outcome); });
    return;
  }
  // Set after Read, because the texts may give these values more coarsely than they were drawn.
  document.Surface.ParamValue = request.Parameters;
  document.ApplyParameterValues();
  // hardware_concurrency may return 0 when the count is unknown.
  WorkerPool workers(std::max(std::thread::hardware_concurrency(), 1u));
  const TDiagramProgress progress = [&](int done, int total) {
    if (run.Cancelled) return false;
    post([this, number, done, total] {
      if (number == Runs) Progress(done, total);
    });
    return true;
  };
  try {
    outcome.Diagram = DocumentDiagram(document, request.Cut, request.Settings, &workers, progress);
  } catch (const std::exception& failure) {
    outcome.Failure = QString::fromStdString(failure.what());
  }
  // Posted before the confirmation starts, so the diagram can be shown while that work goes on.
  post([this, number, outcome] { Finish(number, outcome); });
  if (!outcome.Failure.isEmpty() || outcome.Diagram.Cancelled) return;
  const TDiagramConfirmation confirmation = ConfirmDocumentDiagram(
      document, request.Cut, request.Settings, outcome.Diagram, &workers, [&run] { return run.Cancelled.load(); });
  post([this, number, confirmation] {
    if (number == Runs) Confirmed(confirmation);
  });
}

void TBackgroundDiagram::Cancel() {
  // Only raises the flag: Busy stays true until the run's outcome arrives in Finish.
  if (Current) Current->Cancelled = true;
}

void TBackgroundDiagram::Finish(std::uint64_t run, const TDiagramOutcome& outcome) {
  // A newer run has started, and Busy now speaks for that one.
  if (run != Runs) return;
  Busy = false;
  Done(outcome);
}
