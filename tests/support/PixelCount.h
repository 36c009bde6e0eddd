// Counting pixels of a picture, the way the window tests look at what a
// view shows. The alpha byte is ignored: grabs and bitmaps differ in it.
#pragma once

#include <QImage>
#include <QRect>

template <class PixelTest>
int CountPixels(const QImage& picture, const QRect& region, PixelTest test) {
  const QRect inside = region & picture.rect();
  int count = 0;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x) count += test(picture.pixel(x, y) & 0xFFFFFF);
  return count;
}

inline int CountColour(const QImage& picture, const QRect& region, QRgb colour) {
  return CountPixels(picture, region, [colour](QRgb pixel) { return pixel == (colour & 0xFFFFFF); });
}

inline int CountColour(const QImage& picture, QRgb colour) { return CountColour(picture, picture.rect(), colour); }

// Pixels whose colours differ, whatever the alpha bytes say; more than all
// of them when the sizes differ.
inline int DifferentPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int different = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) different += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
  return different;
}
