// The certification of the critical radii on a thread of its own, beside
// the live steps: the window shows the grid's answer at once and the
// certified list once it is ready. Only the latest request counts: a new
// one cancels the run before it, whose answer is then never delivered.
#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "CriticalRadii.h"
#include "WorkerPool.h"

class TCut;

// A search whose callbacks hold copies of all they read (the formulas as
// interval and point evaluators, the grid's points), so that it may run
// while the cut it was taken from changes.
TCriticalRadiiSearch DetachedCriticalRadiiSearch(const TCut& cut);

class TCriticalRadiiCertifier {
 public:
  // The answer, or the failure of the search.
  using TDone = std::function<void(const TCertifiedRadii* found, std::exception_ptr failure)>;

  TCriticalRadiiCertifier();
  ~TCriticalRadiiCertifier();
  TCriticalRadiiCertifier(const TCriticalRadiiCertifier&) = delete;
  TCriticalRadiiCertifier& operator=(const TCriticalRadiiCertifier&) = delete;

  // Runs Finder on Search in place of any run before; Done is called on the
  // thread that made the certifier, from its event loop, unless Start or
  // Cancel is called again first.
  void Start(TCriticalRadiiSearch Search, TCriticalRadiiFinder Finder, TDone Done);
  void Cancel();

 private:
  struct TRequest {
    TCriticalRadiiSearch Search;
    TCriticalRadiiFinder Finder;
    TDone Done;
    std::uint64_t Number = 0;
  };
  void Work();
  void Deliver(std::uint64_t number, const TDone& done, std::optional<TCertifiedRadii> found,
               std::exception_ptr failure);

  // Lives in the owner's thread: the answers are posted to it, and those
  // still queued go with it.
  QObject Receiver;
  std::mutex Lock;
  std::condition_variable Posted;
  std::optional<TRequest> Next;
  // The number of the latest request; a run of an older one is cancelled.
  std::uint64_t Latest = 0;
  std::atomic<std::uint64_t> Wanted{0};
  std::atomic<bool> Cancelled{false};
  bool Stopping = false;
  // Its own workers, at low priority: the program's pool runs one job at a
  // time, and a live step's must neither wait for a certification's nor
  // share the cores with it evenly.
  WorkerPool Workers;
  std::thread Thread;
};
