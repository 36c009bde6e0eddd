#include "SizedPicture.h"

#include <string>
#include <utility>

#include "Bitmap32.h"
#include "Cut.h"
#include "FRenderSurface.h"

TSizedPicture::TSizedPicture(TCut& cut, const TRectangle& size, std::function<void()> shown,
                             std::optional<TColour> ground)
    : Cut(cut), Shown(std::move(shown)) {
  TBrush& background = Cut.Renderer->Bitmap.Canvas().Brush;
  const TColour screenGround = background.Color;
  background.Color = ground.value_or(screenGround);
  std::string ignored;
  Cut.Renderer->RenderToSize(size, ignored);
  background.Color = screenGround;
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
