// The renderer's picture at another size for a while: for the printer's
// page or a print-resolution PDF.
#pragma once

#include <optional>

#include "Canvas.h"
#include "Vectors.h"

class TBasicSurfForm;

// The picture at size until Restore, and at the screen's size again
// afterwards whatever happens in between: a failed print or export must not
// leave the view and its picking on the larger picture. A ground given
// replaces the view's background in the larger picture only.
class TSizedPicture {
 public:
  TSizedPicture(TBasicSurfForm& form, const TRectangle& size, std::optional<TColour> ground = std::nullopt);
  ~TSizedPicture();
  TSizedPicture(const TSizedPicture&) = delete;
  TSizedPicture& operator=(const TSizedPicture&) = delete;

  void Restore();

 private:
  TBasicSurfForm& Form;
  bool Restored = false;
};
