#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// What the drawn surface's grid depends on: the formulas, the rectangle and
// the grid (its shape), and the values of the parameters the formulas use,
// the numbers as bit patterns, so that 0 and -0, which the compiled code may
// tell apart, differ here too.
struct TSurfaceKey {
  std::array<QString, 3> Formulas;
  std::vector<std::uint64_t> Numbers;
  std::vector<std::uint64_t> Parameters;

  bool operator==(const TSurfaceKey&) const = default;
  // The same formulas over the same rectangle and grid, whatever the
  // parameters.
  bool SameShape(const TSurfaceKey& other) const { return Formulas == other.Formulas && Numbers == other.Numbers; }
};

// What a full render of the form's surface depends on: the surface, the view
// and the palettes, and the renderer's count of changes. Two equal records
// mean that the renderer holds the very picture a new full render would
// make, or that picture recoloured from the palettes.
struct TRenderedDefinition {
  TSurfaceKey Surface;
  std::array<int, 4> View{};
  std::vector<std::uint32_t> Palettes;
  std::uint64_t RendererRevision = 0;

  bool operator==(const TRenderedDefinition&) const = default;
};
