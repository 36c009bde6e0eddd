#include "SizedPicture.h"

#include <string>

#include "FBasicSurfForm.h"
#include "Bitmap32.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

TSizedPicture::TSizedPicture(TBasicSurfForm& form, const TRectangle& size, std::optional<TColour> ground)
    : Form(form) {
  TBrush& background = Form.Cut.Renderer->Bitmap.Canvas().Brush;
  const TColour screenGround = background.Color;
  background.Color = ground.value_or(screenGround);
  std::string ignored;
  Form.Cut.Renderer->RenderToSize(size, ignored);
  background.Color = screenGround;
}

TSizedPicture::~TSizedPicture() {
  if (Restored) return;
  Restore();
  Form.Drawing3D->Invalidate();
}

void TSizedPicture::Restore() {
  Restored = true;
  std::string ignored;
  Form.Cut.Renderer->RenderToSize(Form.Cut.Rect3D, ignored);
}
