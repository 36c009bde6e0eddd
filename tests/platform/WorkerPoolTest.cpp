// The pool of worker threads: every part runs once, whatever the number of
// threads; faults and exceptions of parts run on other threads reach the
// caller as if it had run every part itself; jobs started inside a part
// and pools that go while idle neither hang nor crash. A lead run beside
// the parts sees each awaited part whole and meets the failures it awaits.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cfenv>
#include <chrono>
#include <functional>
#include <latch>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "WorkerPool.h"

namespace {

// Overflows in the floating-point unit, as formula code does.
void RaiseOverflow() {
  volatile double big = 1e308;
  big = big * 10;
}

TEST(WorkerPool, EveryPartRunsOnceOnAnyNumberOfThreads) {
  struct Case {
    unsigned threads;
    std::size_t parts;
  };
  const Case cases[] = {{1, 0}, {1, 7}, {2, 1}, {2, 100}, {5, 3}, {5, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.parts) + " parts");
    WorkerPool pool(c.threads);
    EXPECT_EQ(pool.Threads(), c.threads);
    std::vector<std::atomic<int>> runs(c.parts);
    // Twice, so that a second job finds the workers waiting again.
    for (int job = 1; job <= 2; ++job) {
      pool.Run(c.parts, [&](std::size_t k) { ++runs[k]; });
      for (std::size_t k = 0; k < c.parts; ++k) ASSERT_EQ(runs[k], job) << "part " << k;
    }
  }
}

// Two parts that each wait for the other to start: on a pool of two threads
// one runs on the caller's thread and one on the worker.
class TwoThreads : public ::testing::Test {
 protected:
  std::function<void(std::size_t)> Meeting(const std::function<void(std::size_t, bool onCaller)>& part) {
    Meet = std::make_unique<std::latch>(2);
    return [this, part](std::size_t k) {
      Meet->arrive_and_wait();
      part(k, std::this_thread::get_id() == Caller);
    };
  }

  WorkerPool Pool{2};
  const std::thread::id Caller = std::this_thread::get_id();
  std::unique_ptr<std::latch> Meet;
};

TEST_F(TwoThreads, FaultsOfTheWorkersJoinTheCallersOwn) {
  std::feclearexcept(FE_ALL_EXCEPT);
  std::feraiseexcept(FE_DIVBYZERO);
  Pool.Run(2, Meeting([](std::size_t, bool onCaller) {
    if (!onCaller) RaiseOverflow();
  }));
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
  EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));

  // The worker's flags of the last job do not come back with the next one.
  std::feclearexcept(FE_ALL_EXCEPT);
  Pool.Run(2, Meeting([](std::size_t, bool) {}));
  EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
}

TEST_F(TwoThreads, TheLowestFailingPartGivesTheException) {
  std::atomic<int> ended{0};
  try {
    Pool.Run(2, Meeting([&](std::size_t k, bool) {
      ++ended;
      // Part 0 fails after part 1, on the other thread.
      if (k == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      throw std::runtime_error("part " + std::to_string(k));
    }));
    ADD_FAILURE() << "nothing thrown";
  } catch (const std::runtime_error& failure) {
    EXPECT_STREQ(failure.what(), "part 0");
  }
  EXPECT_EQ(ended, 2);
}

TEST(WorkerPool, PartsFailingInOrderOnOneThreadStopAtTheFirst) {
  WorkerPool pool(1);
  std::vector<std::size_t> ran;
  EXPECT_THROW(pool.Run(5,
                        [&](std::size_t k) {
                          ran.push_back(k);
                          if (k == 2) throw std::runtime_error("part 2");
                        }),
               std::runtime_error);
  EXPECT_EQ(ran, (std::vector<std::size_t>{0, 1, 2}));
}

TEST(WorkerPool, AJobStartedInsideAPartRunsOnItsThread) {
  WorkerPool pool(3);
  std::atomic<int> inner{0};
  pool.Run(6, [&](std::size_t) {
    const std::thread::id outer = std::this_thread::get_id();
    pool.Run(4, [&](std::size_t) {
      if (std::this_thread::get_id() == outer) ++inner;
    });
  });
  EXPECT_EQ(inner, 24);
}

TEST(WorkerPool, ALeadSeesEveryAwaitedPartWhole) {
  struct Case {
    unsigned threads;
    std::size_t parts;
    bool leadAwaitsAll;
  };
  const Case cases[] = {{1, 0, true}, {1, 6, true}, {1, 6, false}, {2, 40, true},
                        {2, 40, false}, {5, 3, true}, {5, 300, true}, {5, 300, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.parts) + " parts" +
                 (c.leadAwaitsAll ? "" : ", the lead awaiting half"));
    WorkerPool pool(c.threads);
    // Plain words, written by the parts and read by the lead only through
    // the pool's ordering.
    std::vector<std::vector<std::size_t>> written(c.parts);
    std::vector<std::atomic<int>> runs(c.parts);
    const std::size_t awaited = c.leadAwaitsAll ? c.parts : c.parts / 2;
    pool.RunBeside(
        c.parts,
        [&](std::size_t k) {
          ++runs[k];
          written[k].assign(100, k);
        },
        [&](const WorkerPool::TAwait& await) {
          for (std::size_t k = 0; k < awaited; ++k) {
            await(k);
            ASSERT_EQ(written[k], std::vector<std::size_t>(100, k)) << "part " << k;
          }
        });
    for (std::size_t k = 0; k < c.parts; ++k) EXPECT_EQ(runs[k], 1) << "part " << k;
  }
}

TEST(WorkerPool, ALeadMeetsTheFailuresOfTheFirstPartsItAwaits) {
  struct Case {
    const char* what;
    std::vector<std::size_t> failingParts;
    std::size_t leadAwaits;  // parts 0..leadAwaits-1, one by one
    bool leadThrowsAtTheEnd;
    const char* metByLead;  // the failure an await throws, "" for none
    const char* failure;    // what the job throws, "" for nothing
  };
  const Case cases[] = {
      {"no part fails", {}, 8, false, "", ""},
      {"the lead meets the lowest failing part it awaits", {5, 2}, 8, false, "part 2", "part 2"},
      {"a failing part the lead does not await fails the job after the lead", {6}, 4, false, "", "part 6"},
      {"the lead's own failure comes before that of a part it did not await", {6}, 4, true, "", "lead"},
  };
  constexpr std::size_t parts = 8;
  for (unsigned threads : {1u, 3u}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " on " + std::to_string(threads) + " threads");
      WorkerPool pool(threads);
      std::vector<std::atomic<int>> runs(parts);
      std::string met, thrown;
      try {
        pool.RunBeside(
            parts,
            [&](std::size_t k) {
              ++runs[k];
              if (std::ranges::find(c.failingParts, k) != c.failingParts.end())
                throw std::runtime_error("part " + std::to_string(k));
            },
            [&](const WorkerPool::TAwait& await) {
              try {
                for (std::size_t k = 0; k < c.leadAwaits; ++k) await(k);
              } catch (const std::runtime_error& failure) {
                met = failure.what();
                throw;
              }
              if (c.leadThrowsAtTheEnd) throw std::runtime_error("lead");
            });
      } catch (const std::runtime_error& failure) {
        thrown = failure.what();
      }
      EXPECT_EQ(met, c.metByLead);
      EXPECT_EQ(thrown, c.failure);
      // Every part runs, whatever failed.
      for (std::size_t k = 0; k < parts; ++k) EXPECT_EQ(runs[k], 1) << "part " << k;
    }
  }
}

TEST_F(TwoThreads, FaultsOfPartsRunBesideALeadJoinTheCallersOwn) {
  std::feclearexcept(FE_ALL_EXCEPT);
  Pool.RunBeside(2, Meeting([](std::size_t, bool onCaller) {
                   if (!onCaller) RaiseOverflow();
                 }),
                 [](const WorkerPool::TAwait& await) { await(1); });
  EXPECT_TRUE(std::fetestexcept(FE_OVERFLOW));
}

TEST(WorkerPool, JobsStartedByALeadRunOnItsThread) {
  WorkerPool pool(3);
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> onCaller{0};
  pool.RunBeside(
      4, [](std::size_t) {},
      [&](const WorkerPool::TAwait& await) {
        await(3);
        pool.Run(5, [&](std::size_t) {
          if (std::this_thread::get_id() == caller) ++onCaller;
        });
      });
  EXPECT_EQ(onCaller, 5);
  // The pool takes jobs again afterwards.
  std::atomic<int> runs{0};
  pool.Run(10, [&](std::size_t) { ++runs; });
  EXPECT_EQ(runs, 10);
}

TEST(WorkerPool, IdlePoolsGoWithoutWaiting) {
  for (unsigned threads : {1u, 2u, 8u}) {
    WorkerPool unused(threads);
    WorkerPool used(threads);
    used.Run(3, [](std::size_t) {});
  }
  EXPECT_EQ(WorkerPool::Shared().Threads(), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
