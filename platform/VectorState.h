// The state of the processor's wide vector registers around our own
// floating-point loops.
#pragma once

// Some of the toolkit's drawing code returns with the upper halves of the
// wide vector registers in use, and a thread may find them so after a wait.
// Until they are cleared, the processor runs every plain SSE instruction of
// the thread slower: the rasteriser took half as long again after the curve
// views had been drawn. Call this on entering such a loop; it changes no
// value.
void ClearUpperVectorHalves();
