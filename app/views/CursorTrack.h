// The track of an edge cursor: positions Start..Start + length along an edge
// of the 3D view's panel, mapped linearly onto a parameter's range.
//
// Both directions compute in double-extended precision, where the span of
// any two finite doubles and every intermediate stays finite: a range from
// -1e308 to 1e308 maps like any other.
#pragma once

namespace CursorTrack {

inline constexpr int Start = 4;

// The position of a value of the range, rounded to the nearest pixel; a
// range of a single value puts the cursor at the start.
int PositionOf(double value, double min, double max, int length);

// The value at a position: min + (max - min)(position - Start)/length.
double ValueAt(int position, double min, double max, int length);

}  // namespace CursorTrack
