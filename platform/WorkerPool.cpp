#include "WorkerPool.h"

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <limits>
#include <system_error>

#include "VectorState.h"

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
  // Under FailureLock:
  std::mutex FailureLock;
  std::size_t FailedPart = std::numeric_limits<std::size_t>::max();
  std::exception_ptr Failure;  // the exception of FailedPart
  // Set once a part has ended, for a caller that awaits parts one by one.
  std::vector<std::atomic<bool>> Ended;
  std::size_t Awaited = 0;  // parts 0..Awaited-1 are known to have ended
};

WorkerPool::WorkerPool(unsigned Threads, TThreadPriority Priority) {
  for (unsigned k = 1; k < Threads; ++k) {
    try {
      Workers.emplace_back([this, Priority] {
        SetThisThreadPriority(Priority);
        Work();
      });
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

WorkerPool& WorkerPool::OrCallerAlone(WorkerPool* Pool) {
  static WorkerPool callerAlone(1);
  return Pool ? *Pool : callerAlone;
}

void WorkerPool::Run(std::size_t Parts, const std::function<void(std::size_t)>& Part) {
  if (Workers.empty() || Parts <= 1 || InsidePart) {
    RunInOrder(Parts, Part);
    return;
  }
  std::lock_guard serial(RunLock);
  Job job{Part, Parts};
  Post(job);
  RunParts(job);
  Finish(job);
  if (job.Failure) std::rethrow_exception(job.Failure);
}

void WorkerPool::RunBeside(std::size_t Parts, const std::function<void(std::size_t)>& Part,
                           const std::function<void(const TAwait&)>& Lead) {
  // Without workers to post the job to, Await runs the parts in order.
  const bool outer = InsidePart;
  const bool shared = !Workers.empty() && !outer;
  std::unique_lock serial(RunLock, std::defer_lock);
  Job job{Part, Parts};
  job.Ended = std::vector<std::atomic<bool>>(Parts);
  if (shared) {
    serial.lock();
    Post(job);
  }
  std::exception_ptr leadFailure;
  InsidePart = true;
  try {
    Lead([&job](std::size_t k) { Await(job, k); });
  } catch (...) {
    leadFailure = std::current_exception();
  }
  RunParts(job);
  InsidePart = outer;
  if (shared) Finish(job);
  if (leadFailure) std::rethrow_exception(leadFailure);
  if (job.Failure) std::rethrow_exception(job.Failure);
}

void WorkerPool::Post(Job& job) {
  {
    std::lock_guard guard(Lock);
    Current = &job;
    ++Generation;
  }
  JobPosted.notify_all();
}

// Every part is taken; those on workers end before their workers leave.
void WorkerPool::Finish(Job& job) {
  std::unique_lock guard(Lock);
  JobLeft.wait(guard, [&] { return job.Busy == 0; });
  Current = nullptr;
  guard.unlock();
  if (job.Faults != 0) std::feraiseexcept(job.Faults);
}

void WorkerPool::RunParts(Job& job) {
  InsidePart = true;
  for (std::size_t k; (k = job.Next.fetch_add(1)) < job.Parts;) RunPart(job, k);
  InsidePart = false;
}

void WorkerPool::RunPart(Job& job, std::size_t k) {
  try {
    job.Part(k);
  } catch (...) {
    std::lock_guard guard(job.FailureLock);
    if (k < job.FailedPart) {
      job.FailedPart = k;
      job.Failure = std::current_exception();
    }
  }
  if (job.Ended.empty()) return;
  job.Ended[k].store(true, std::memory_order_release);
  job.Ended[k].notify_all();
}

// Parts are taken in their order, so while one awaited has not ended the
// caller takes the next free part, if any, rather than wait idle.
void WorkerPool::Await(Job& job, std::size_t k) {
  for (; job.Awaited <= k && job.Awaited < job.Parts; ++job.Awaited) {
    std::atomic<bool>& ended = job.Ended[job.Awaited];
    while (!ended.load(std::memory_order_acquire)) {
      const std::size_t free = job.Next.fetch_add(1);
      if (free < job.Parts) {
        RunPart(job, free);
      } else {
        ended.wait(false, std::memory_order_acquire);
      }
    }
  }
  std::lock_guard guard(job.FailureLock);
  if (job.FailedPart <= k) std::rethrow_exception(job.Failure);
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
    // A worker woken from its wait may find the upper halves of the vector
    // registers in use, which slows the plain SSE arithmetic of the parts.
    ClearUpperVectorHalves();
    RunParts(job);
    const int raised = std::fetestexcept(FE_ALL_EXCEPT);
    guard.lock();
    job.Faults |= raised;
    if (--job.Busy == 0) JobLeft.notify_all();
  }
}
