#include "Bitmap32.h"

#include <algorithm>

namespace {

// Sizes below zero mean no pixels.
QImage BlackImage(int width, int height) {
  QImage image(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
  image.fill(Qt::black);
  return image;
}

}  // namespace

TBitmap::TBitmap(int width, int height)
    : Width_(std::max(width, 0)),
      Height_(std::max(height, 0)),
      Image_(BlackImage(width, height)),
      Canvas_(std::make_unique<TCanvas>(&Image_)) {}

void TBitmap::SetSize(int width, int height) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (width == Width_ && height == Height_) return;
  // The painter works on the old image; it must end before the image is replaced.
  Canvas_->Release();
  // Copying keeps the common part, but an image without pixels copies to
  // one without pixels, and a copy of no pixels is the whole image.
  const bool keepPixels = !Image_.isNull() && width > 0 && height > 0;
  Image_ = keepPixels ? Image_.copy(0, 0, width, height) : BlackImage(width, height);
  Width_ = width;
  Height_ = height;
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
