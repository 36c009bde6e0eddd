// The diagram of a family of cuts computed on a thread of its own, so that
// the main window draws on meanwhile. The thread compiles a document of its
// own from the texts drawn, since a parameter's family sets the formulas'
// parameters member by member, and has workers of its own, since the
// program's pool runs one job at a time and the main window's drawing
// would wait for the whole diagram.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "CriticalRadiiDiagramExport.h"
#include "SurfaceDocument.h"

// What a diagram is computed from: the definition drawn, the grid and the
// centre of its cut, and the family.
struct TDiagramRequest {
  TFieldTexts Texts;
  // The values as drawn, which a cursor or a diagram may have set more
  // finely than their texts tell.
  std::array<double, 4> Parameters{};
  TDiagramCut Cut;
  TDiagramSettings Settings;

  // Whether the two give one diagram: the family's own value, the radius,
  // and the centre where the family does not keep it, do not count.
  bool SameDiagram(const TDiagramRequest& other) const;
};

// The request of the surface a document defines and its cut.
TDiagramRequest DiagramRequest(const TSurfaceDocument& document, const TDiagramCut& cut,
                               const TDiagramSettings& settings);

struct TDiagramOutcome {
  TCriticalRadiiDiagram Diagram;
  // Why there is none: the definition could not be read.
  QString Failure;
};

class TBackgroundDiagram {
 public:
  // Progress(done, total) after each sample, Done(outcome) once the
  // diagram is made, and Confirmed(confirmation) once a complete diagram is
  // held against the certified search, run on Receiver's thread, and only
  // for the request started last.
  TBackgroundDiagram(QObject* Receiver, std::function<void(int done, int total)> Progress,
                     std::function<void(const TDiagramOutcome&)> Done,
                     std::function<void(const TDiagramConfirmation&)> Confirmed);
  // Cancels the run and waits for it.
  ~TBackgroundDiagram();
  TBackgroundDiagram(const TBackgroundDiagram&) = delete;
  TBackgroundDiagram& operator=(const TBackgroundDiagram&) = delete;

  // A new run; one still going is cancelled and its answer dropped.
  void Start(const TDiagramRequest& request);
  // The run's samples not yet searched are left; Done then tells a
  // cancelled diagram.
  void Cancel();
  bool Running() const { return Busy; }

 private:
  struct TRun;
  void Compute(const TDiagramRequest& request, TRun& run);
  void Finish(std::uint64_t run, const TDiagramOutcome& outcome);

  QObject* Receiver;
  std::function<void(int, int)> Progress;
  std::function<void(const TDiagramOutcome&)> Done;
  std::function<void(const TDiagramConfirmation&)> Confirmed;
  std::shared_ptr<TRun> Current;
  std::uint64_t Runs = 0;
  bool Busy = false;
  // The runs' threads, each joined once its run has ended, or at the end.
  std::vector<std::pair<std::shared_ptr<TRun>, std::thread>> Threads;
};
