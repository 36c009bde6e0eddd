// A 32-bit off-screen bitmap with direct access to its scan lines. A pixel
// word is 0x00RRGGBB; the image keeps 0xFF in the top byte, which reading
// back masks off.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Canvas.h"

using TPixelWord = std::uint32_t;

inline constexpr TPixelWord PixelWordMask = 0x00FFFFFF;

// The word to store in a scan line for a pixel word: the image format wants
// its top byte set.
inline TPixelWord ImageWord(TPixelWord word) { return word | 0xFF000000u; }

// The canvas colour of a pixel word.
inline TColour ColourOfPixel(TPixelWord word) { return QColor::fromRgb(word | 0xFF000000u); }

// The pixel word of an opaque canvas colour.
inline TPixelWord PixelOfColour(const TColour& colour) { return colour.rgb() & PixelWordMask; }

// Direct access to every scan line at once, for loops that write many rows;
// valid until the bitmap is resized.
struct TPixelRows {
  TPixelWord* First = nullptr;
  std::ptrdiff_t WordsPerLine = 0;
  TPixelWord* operator[](int y) const { return First + y * WordsPerLine; }
};

class TBitmap {
 public:
  TBitmap(int width = 0, int height = 0);
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  // A bitmap keeps its size even without pixels (0 x 400 stays 400 high),
  // so it can grow one side at a time.
  int Width() const { return Width_; }
  int Height() const { return Height_; }
  // Resizing keeps the pixels of the common part; new pixels are black.
  // Sizes below zero count as zero, and a bitmap of no pixels grows again.
  void SetWidth(int width) { SetSize(width, Height()); }
  void SetHeight(int height) { SetSize(Width(), height); }
  void SetSize(int width, int height);

  // Writable words of row y; store ImageWord(pixel word) in them.
  TPixelWord* ScanLine(int y);
  TPixelRows Rows();
  TPixelWord Pixel(int x, int y) const;

  TCanvas& Canvas() { return *Canvas_; }
  // The image with all canvas drawing finished.
  const QImage& Image();

 private:
  int Width_ = 0, Height_ = 0;
  QImage Image_;
  std::unique_ptr<TCanvas> Canvas_;
};
