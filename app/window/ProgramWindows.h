// The windows the program creates at start, in this order: the main window,
// then the About window and the confirmation dialog, which stay hidden for
// the whole run.
#pragma once

#include "FAbout.h"
#include "FBasicSurfForm.h"
#include "FYesNotCancel.h"

struct TProgramWindows {
  TBasicSurfForm BasicSurfForm;
  TAbout About;
  TYesNotCancel YesNotCancel;
};
