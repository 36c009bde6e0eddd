// The steps of the definition that Undo and Redo go back and forth through:
// each the field texts as a Draw, the end of a live step or an opened file
// left them.
#pragma once

#include <cstddef>
#include <vector>

#include "SurfaceDocument.h"

class TUndoHistory {
 public:
  // A new step after the one the history stands at, whose later steps it
  // drops; none when the texts are those of the step it stands at.
  void Take(const TFieldTexts& texts);
  bool CanUndo() const { return At > 0; }
  bool CanRedo() const { return At + 1 < Steps.size(); }
  // The texts of the step before or after; only when there is one.
  const TFieldTexts& Undo() { return Steps[--At]; }
  const TFieldTexts& Redo() { return Steps[++At]; }

 private:
  std::vector<TFieldTexts> Steps;
  std::size_t At = 0;
};
