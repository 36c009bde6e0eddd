// The cells of the parameter rectangle that a trace has passed through or
// near, so that no branch is traced twice: a seed counts only in a cell that
// holds no mark, and a pass that runs into cells an earlier pass traced, or
// round through its own, ends there.
#pragma once

#include <array>
#include <cstdint>

#include "Vectors.h"

class TVisitedMap {
 public:
  static constexpr int MaxCells = 400;

  // Cell (l, m) holds the points from its lower edges up to, not including,
  // its upper edges. The map has one row and one column more than the
  // rectangle's cells, for points on its upper edges.
  struct TCell {
    int l = 0, m = 0;
    bool operator==(const TCell&) const = default;
  };

  // What the cells a chord walks through held besides fresh cells: cells an
  // earlier pass traced, or cells this pass traced, where the curve comes
  // back within a cell of itself.
  struct TMet {
    bool Traced = false;
    bool OwnPath = false;
  };

  // Covers Cells x Cells cells of size CellSize from the corner Low, every
  // cell clear, and starts the pass count again.
  void Reset(const TParameterPair& Low, const TParameterPair& CellSize, int Cells);

  int Cells() const { return nCells; }
  double CellDiagonal() const { return Diagonal; }

  // The passes are numbered from 1 in each trace; each one's marks carry its
  // number.
  void BeginPass() { ++Pass; }

  // The cell of X: indices below 0 or above the cells for points outside.
  TCell CellOf(const TParameterPair& X) const;
  // The cell of a point inside the rectangle; rounding may put such a point
  // a hair outside the cells, so the indices are held within the map.
  TCell MapCellOf(const TParameterPair& X) const;

  // A seed counts only in a cell that no traced piece has touched or come
  // near.
  bool IsNewSeedCell(TCell c) const;
  // Whether anything marked c: a pass, the curve near one, or a seed.
  bool IsMarked(TCell c) const { return Marks[c.l][c.m] != 0; }
  // c marked as traced by the pass under way.
  void MarkTraced(TCell c) { Marks[c.l][c.m] = TracedMark | PassMark(); }
  // c clear again, so that a second pass from a seed may leave through it.
  void Clear(TCell c) { Marks[c.l][c.m] = 0; }

  // Marks every cell that the chord from R to Q passes through, R's cell
  // included, and tells what those but R's own held already. A cell keeps
  // the pass that traced it first.
  TMet MarkSegment(const TParameterPair& R, const TParameterPair& Q);
  // Marks the cells the curve may pass through between the traced points R
  // and Q, whose unit tangents are TR and TQ; returns how far from the chord
  // they reach.
  double MarkNear(const TParameterPair& R, const TParameterPair& TR, const TParameterPair& Q,
                  const TParameterPair& TQ);

 private:
  // A cell holds two marks, and above them the number of the pass that first
  // traced through it. A seed is taken only in a cell with no mark; a pass
  // counts a hit only on TracedMark.
  using TMark = std::uint16_t;
  static constexpr TMark TracedMark = 1;  // a chord of a traced piece, or a seed
  static constexpr TMark NearMark = 2;    // the curve near such a chord
  static constexpr int PassShift = 2;

  template <class TVisit>
  void ForCellsAlong(const TParameterPair& X0, const TParameterPair& X1, double Width,
                     TVisit Visit) const;
  int MapIndex(double x) const;
  TMark PassMark() const { return static_cast<TMark>(Pass << PassShift); }

  std::array<std::array<TMark, MaxCells + 1>, MaxCells + 1> Marks{};
  TParameterPair Low;
  TParameterPair G;  // cell size
  double Diagonal = 0;
  int nCells = 0;
  // The map keeps 14 bits of the pass number: on a curve of so many pieces
  // that the number outgrows them, a later pass takes its own cells for
  // another's, and so ends where it comes back within a cell of itself
  // instead of running on.
  int Pass = 0;
};
