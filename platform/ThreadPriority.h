// The priority of work that may wait: a thread that runs it yields to the
// threads of the user's next step.
#pragma once

enum class TThreadPriority { Normal, Low };

// Sets the calling thread's priority (on Linux, its nice value).
void SetThisThreadPriority(TThreadPriority Priority);
