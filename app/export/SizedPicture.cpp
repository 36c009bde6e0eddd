/*
 * Renders the cut's picture at another size on construction and at Rect3D's size again through
 * Restore, or else the destructor, which alone calls Shown.
 */
#include "SizedPicture.h"

#include <string>
#include <utility>

#include "Cut.h"
#include "FRenderSurface.h"

TSizedPicture::TSizedPicture(TCut& cut, const TRectangle& size, std::function<void()> shown)
    : Cut(cut), Shown(std::move(shown)) {
  std::string ignored;
  Cut.Renderer->RenderToSize(size, ignored);
}

TSizedPicture::~TSizedPicture() {
  if (Restored) return;
  Restore();
  if (Shown) Shown();
}

void TSizedPicture::Restore() {
  Restored = true;
  std::string ignored;
  Cut.Renderer->RenderToSize(Cut.Rect3D, ignored);
}
