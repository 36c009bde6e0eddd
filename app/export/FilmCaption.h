// The strip under a film's frame that says what the frame shows: the radius
// or the parameter's value, and the kinds of the critical points a frame at
// a critical radius passes through.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

#include "FilmSweep.h"

struct TCriticalRadius;

inline constexpr int CaptionStripHeight = 28;

// "r = 1.9500" for the radius, "p = 0.5000" for parameter p, and so on; a
// radius that is exactly a critical radius of rows adds its kinds:
// "r = 2.0000   saddle".
QString FrameCaption(TSweepSubject subject, double value, const std::vector<TCriticalRadius>& rows);

// frame with a strip of CaptionStripHeight below it, on the frame's ground,
// with caption centred in it.
QImage CaptionedFrame(const QImage& frame, const QString& caption);
