// The windows the program creates at start, in this order: the main window,
// then the About window and the confirmation dialog, which stay hidden for
// the whole run.
#pragma once

#include "FAbout.h"
#include "FBasicSurfForm.h"
#include "FYesNotCancel.h"

struct TCommandLine;

struct TProgramWindows {
  TBasicSurfForm BasicSurfForm;
  TAbout About;
  TYesNotCancel YesNotCancel;
};

// Opens the command line's file, if any, once the event loop runs, as
// File > Open does after its dialog; failures reach the general error
// handler like those of the menu command.
void OpenFileAtStart(TBasicSurfForm& form, const TCommandLine& commandLine);
