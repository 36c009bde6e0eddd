// Threads that share out the parts of one job. They are started once, wait
// idle between jobs and are joined when the pool goes. The thread that runs
// a job takes parts too, so a pool of one thread starts no thread at all.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "ThreadPriority.h"

class WorkerPool {
 public:
  // Threads: how many threads work on a job, the caller's included; at
  // least one. The pool's own threads run at Priority.
  explicit WorkerPool(unsigned Threads, TThreadPriority Priority = TThreadPriority::Normal);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  unsigned Threads() const { return static_cast<unsigned>(Workers.size()) + 1; }

  // Runs Part(k) for every k in 0..Parts-1 and returns when all have ended.
  // Parts run in any order, on any of the threads, so each must write only
  // what is its own. Afterwards the caller's thread carries the
  // floating-point status flags that every part raised, as if it had run
  // them all itself; when parts throw, the exception of the lowest-numbered
  // one is rethrown. A part that runs a job of its own runs that job's
  // parts on its own thread, in order.
  void Run(std::size_t Parts, const std::function<void(std::size_t)>& Part);

  // Await(k) returns once parts 0..k have ended, taking parts not yet taken
  // meanwhile; it rethrows the exception of the lowest failing part among
  // them.
  using TAwait = std::function<void(std::size_t)>;

  // Runs the parts as Run does while the caller's thread runs Lead, which
  // waits through Await for the parts it needs, in their order, and may use
  // each as soon as it has ended. Jobs that Lead starts run on its thread.
  // Once Lead has returned or thrown, the caller takes the parts left and
  // waits for all; then the faults arrive as after Run, and Lead's
  // exception, or else that of the lowest failing part, is rethrown.
  void RunBeside(std::size_t Parts, const std::function<void(std::size_t)>& Part,
                 const std::function<void(const TAwait&)>& Lead);

  // The program's pool: one thread per core, started at its first use.
  static WorkerPool& Shared();
  // Pool, or without one a pool of the caller's thread alone, which runs
  // every job's parts in order.
  static WorkerPool& OrCallerAlone(WorkerPool* Pool);

 private:
  struct Job;

  void Work();
  void RunParts(Job& job);
  void Post(Job& job);
  void Finish(Job& job);
  static void RunPart(Job& job, std::size_t k);
  static void Await(Job& job, std::size_t k);

  std::vector<std::thread> Workers;
  std::mutex Lock;
  std::condition_variable JobPosted;
  std::condition_variable JobLeft;
  Job* Current = nullptr;  // the job being run, while Run waits for it
  unsigned Generation = 0;  // counts the jobs posted, so a worker takes each once
  bool Stopping = false;
  std::mutex RunLock;  // one job at a time, whoever calls
};
