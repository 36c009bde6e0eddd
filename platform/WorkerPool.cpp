#include "WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <limits>
#include <system_error>

namespace {
// Set while a thread runs a part: a job it starts then runs on that thread.
thread_local bool InsidePart = false;

void RunInOrder(std::size_t Parts, const std::function<void(std::size_t)>& Part) {
  const bool outer = InsidePart;
  InsidePart = true;
  try {
    for (std::size_t k = 0; k < Parts; ++k) Part(k);
  } catch (...) {
    InsidePart = outer;
    throw;
  }
  InsidePart = outer;
}
}  // namespace

struct WorkerPool::Job {
  Job(const std::function<void(std::size_t)>& Part, std::size_t Parts) : Part(Part), Parts(Parts) {}

  const std::function<void(std::size_t)>& Part;
  const std::size_t Parts;
  std::atomic<std::size_t> Next{0};  // the next part not yet taken
  // Under the pool's Lock:
  unsigned Busy = 0;  // workers inside the job
  int Faults = 0;     // status flags raised by the parts run on workers
  std::size_t FailedPart = std::numeric_limits<std::size_t>::max();
  std::exception_ptr Failure;  // the exception of FailedPart
};

WorkerPool::WorkerPool(unsigned Threads) {
  for (unsigned k = 1; k < Threads; ++k) {
    try {
      Workers.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // fewer threads share the work
    }
  }
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard guard(Lock);
    Stopping = true;
  }
  JobPosted.notify_all();
  for (std::thread& worker : Workers) worker.join();
}

WorkerPool& WorkerPool::Shared() {
  static WorkerPool pool(std::max(1u, std::thread::hardware_concurrency()));
  return pool;
}

void WorkerPool::Run(std::size_t Parts, const std::function<void(std::size_t)>& Part) {
  if (Workers.empty() || Parts <= 1 || InsidePart) {
    RunInOrder(Parts, Part);
    return;
  }
  std::lock_guard serial(RunLock);
  Job job{Part, Parts};
  {
    std::lock_guard guard(Lock);
    Current = &job;
    ++Generation;
  }
  JobPosted.notify_all();
  RunParts(job);

  // Every part is taken; those on workers end before their workers leave.
  std::unique_lock guard(Lock);
  JobLeft.wait(guard, [&] { return job.Busy == 0; });
  Current = nullptr;
  guard.unlock();
  if (job.Faults != 0) std::feraiseexcept(job.Faults);
  if (job.Failure) std::rethrow_exception(job.Failure);
}

void WorkerPool::RunParts(Job& job) {
  InsidePart = true;
  for (std::size_t k; (k = job.Next.fetch_add(1)) < job.Parts;) {
    try {
      job.Part(k);
    } catch (...) {
      std::lock_guard guard(Lock);
      if (k < job.FailedPart) {
        job.FailedPart = k;
        job.Failure = std::current_exception();
      }
    }
  }
  InsidePart = false;
}

void WorkerPool::Work() {
  unsigned seen = 0;
  std::unique_lock guard(Lock);
  for (;;) {
    JobPosted.wait(guard, [&] { return Stopping || (Current != nullptr && Generation != seen); });
    if (Stopping) return;
    seen = Generation;
    Job& job = *Current;
    ++job.Busy;
    guard.unlock();
    // A worker's flags are its own: they start clear and go to the caller.
    std::feclearexcept(FE_ALL_EXCEPT);
    RunParts(job);
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    guard.lock();
    job.Faults |= raised;
    if (--job.Busy == 0) JobLeft.notify_all();
  }
}
