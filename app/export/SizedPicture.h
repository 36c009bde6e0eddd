// The renderer's picture at another size for a while: for the printer's
// page or a print-resolution PDF.
#pragma once

#include <functional>

#include "Vectors.h"

class TCut;

// The picture at size until Restore, and at the screen's size again
// afterwards whatever happens in between: a failed print or export must not
// leave the view and its picking on the larger picture. A picture given back
// by the destructor is then shown again through shown.
class TSizedPicture {
 public:
  TSizedPicture(TCut& cut, const TRectangle& size, std::function<void()> shown = {});
  ~TSizedPicture();
  TSizedPicture(const TSizedPicture&) = delete;
  TSizedPicture& operator=(const TSizedPicture&) = delete;

  void Restore();

 private:
  TCut& Cut;
  std::function<void()> Shown;
  bool Restored = false;
};
