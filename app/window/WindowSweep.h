// The film and the export of the cut the window shows: its views as it
// paints them, and a sweep whose every step the window shows in its views
// and fields.
#pragma once

#include "FilmSweep.h"
#include "ViewExport.h"

class TBasicSurfForm;

// The two views as the window shows them after a repaint.
TViewPictures RepaintedViews(TBasicSurfForm& form);

// The sweep of the window's document and cut, which shows every step.
TSweepDriver WindowSweep(TBasicSurfForm& form);

// Takes the drawn surface of form to value of the subject, as the sweep
// does for a frame; a failure is shown in the status line.
TCutStep TakeSweepStep(TBasicSurfForm& form, TSweepSubject subject, double value);
