// The main window's state, a record for each concern: plain values that
// the window's handlers read and write, kept apart from the widgets and the
// objects the window owns.
#pragma once

#include <array>
#include <cstdint>

#include "Vectors.h"

// The surface definition as numbers, as the last reading of the form took
// them from the fields.
struct TSurfaceDefinition {
  TParameterPair UVMin, UVMax;
  std::int32_t GridSize = 0;
  std::array<double, 4> ParamValue{};
  std::array<double, 8> ParamRange{};  // pMin, pMax, qMin, qMax, rMin, rMax, sMin, sMax
  std::array<bool, 4> ParamUsed{};     // by the formulas of the last successful ReadForm
};
