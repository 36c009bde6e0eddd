// The printer as printing uses it: its page in printer pixels, copies and
// orientation, one document at a time drawn through a canvas, rectangular
// clipping, and a picture sent as a device-independent bitmap.
#pragma once

#include <QPrinter>
#include <functional>
#include <memory>

#include "Canvas.h"
#include "Vectors.h"

class QImage;

// Sends image, stretched from its whole extent to target, to the device of
// painter as a device-independent bitmap. Throws std::runtime_error when the
// transfer fails. Tests replace it to make the transfer fail.
using TBitmapTransfer = std::function<void(QPainter& painter, const QRect& target, const QImage& image)>;
extern TBitmapTransfer TransferDeviceIndependentBitmap;

class TPrinter {
 public:
  TPrinter();
  TPrinter(const TPrinter&) = delete;
  TPrinter& operator=(const TPrinter&) = delete;

  // The device the print dialog sets up.
  QPrinter& Device() { return Device_; }

  int PageWidth() const { return Device_.width(); }
  int PageHeight() const { return Device_.height(); }
  // The number of copies asked for; from then on the printer makes one of
  // each page, so that the program prints every copy itself.
  int TakeCopies();
  void SetPortrait();

  // Starts a document with a fresh canvas. Throws std::runtime_error when the
  // printer cannot start or its page has no printable area.
  void BeginDoc();
  void NewPage();
  // Ends the document; nothing when none is open.
  void EndDoc();
  // The canvas of the open document.
  TCanvas& Canvas() { return *Canvas_; }

  // Narrows the clipping region to rect; ResetClip makes the whole page the
  // region again.
  void ClipToRect(const TRectangle& rect);
  void ResetClip();
  void StretchDeviceIndependentBitmap(const TRectangle& rect, const QImage& image);

 private:
  QPrinter Device_;
  std::unique_ptr<TCanvas> Canvas_;
};
