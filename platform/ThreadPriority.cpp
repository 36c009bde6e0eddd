#include "ThreadPriority.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Linux gives each thread its own nice value; 10 leaves such a thread about
// a tenth of a core that a thread of the usual value wants.
constexpr int LowNice = 10;

}  // namespace

void SetThisThreadPriority(TThreadPriority Priority) {
  // A nice value may only be raised without privileges: Normal stays as it
  // is, and a failure leaves the thread as fast as before.
  if (Priority != TThreadPriority::Low) return;
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), LowNice);
}
