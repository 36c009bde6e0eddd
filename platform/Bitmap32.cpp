#include "Bitmap32.h"

TBitmap::TBitmap(int width, int height)
    : Image_(width, height, QImage::Format_RGB32), Canvas_(std::make_unique<TCanvas>(&Image_)) {
  Image_.fill(Qt::black);
}

void TBitmap::SetSize(int width, int height) {
  if (width == Width() && height == Height()) return;
  // The painter works on the old image; it must end before the image is replaced.
  Canvas_->Release();
  Image_ = Image_.copy(0, 0, width, height);
}

TPixelWord* TBitmap::ScanLine(int y) {
  return reinterpret_cast<TPixelWord*>(Image_.scanLine(y));
}

TPixelRows TBitmap::Rows() {
  // bits() gives this image its own pixels before anything is written.
  return {reinterpret_cast<TPixelWord*>(Image_.bits()), Image_.bytesPerLine() / static_cast<std::ptrdiff_t>(sizeof(TPixelWord))};
}

TPixelWord TBitmap::Pixel(int x, int y) const {
  return reinterpret_cast<const TPixelWord*>(Image_.constScanLine(y))[x] & PixelWordMask;
}

const QImage& TBitmap::Image() {
  Canvas_->Release();
  return Image_;
}
