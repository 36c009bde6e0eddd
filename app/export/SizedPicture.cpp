#include "SizedPicture.h"

#include <string>

#include "FBasicSurfForm.h"
#include "FRenderSurface.h"
#include "PaintBox.h"

TSizedPicture::TSizedPicture(TBasicSurfForm& form, const TRectangle& size) : Form(form) {
  std::string ignored;
  Form.Cut.Renderer->RenderToSize(size, ignored);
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
