/*
 * Prints through one QPrinter: BeginDoc creates a canvas on the device, the clipping and picture
 * calls paint through it, and EndDoc destroys it. Those calls need an open document; TakeCopies
 * and SetPortrait act on the device itself.
 */
#include "Printer.h"

#include <QImage>
#include <stdexcept>

TBitmapTransfer TransferDeviceIndependentBitmap = [](QPainter& painter, const QRect& target,
                                                     const QImage& image) {
  // Rows of plain 24-bit RGB, as a device-independent bitmap carries them.
  const QImage independent = image.convertToFormat(QImage::Format_RGB888);
  if (independent.isNull()) throw std::runtime_error("Out of memory");
  painter.setCompositionMode(QPainter::CompositionMode_Source);
  painter.drawImage(target, independent, independent.rect());
  painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
};

TPrinter::TPrinter() : Device_(QPrinter::HighResolution) {}

int TPrinter::TakeCopies() {
  // Read before the reset: with 3 copies set, the first call returns 3 and the next 1.
  const int copies = Device_.copyCount();
  Device_.setCopyCount(1);
  return copies;
}

void TPrinter::SetPortrait() { Device_.setPageOrientation(QPageLayout::Portrait); }

void TPrinter::BeginDoc() {
  if (PageWidth() <= 0 || PageHeight() <= 0) {
    throw std::runtime_error("The printer's page has no printable area");
  }
  // Canvas_ changes only once the new painter is active, so a failed start leaves it as it was.
  auto canvas = std::make_unique<TCanvas>(&Device_, TLineDrawing::Paths);
  if (!canvas->Painter().isActive()) throw std::runtime_error("The printer cannot start printing");
  Canvas_ = std::move(canvas);
}

void TPrinter::NewPage() { Device_.newPage(); }

void TPrinter::EndDoc() { Canvas_.reset(); }

void TPrinter::ClipToRect(const TRectangle& rect) {
  Canvas_->Painter().setClipRect(QtRect(rect), Qt::IntersectClip);
}

void TPrinter::ResetClip() {
  // Intersecting could not widen a region that ClipToRect has narrowed, so this replaces it.
  Canvas_->Painter().setClipRect(QRect(0, 0, PageWidth(), PageHeight()), Qt::ReplaceClip);
}

void TPrinter::StretchDeviceIndependentBitmap(const TRectangle& rect, const QImage& image) {
  TransferDeviceIndependentBitmap(Canvas_->Painter(), QtRect(rect), image);
}
