// Where Orbicut's main window and its controls are on a screenshot. The
// panels around the two views have a colour of their own; every control
// sits at a fixed place in the window's client area, so finding the first
// panel finds them all.
#pragma once

#include <QImage>
#include <QRect>

#include "XSession.h"

class TOrbicutScreen {
 public:
  static constexpr QRgb PanelColour = 0xFFE3D2;
  static constexpr QRgb CursorRestColour = 0x800000;
  static constexpr QRgb CursorActiveColour = 0xFF0000;
  static constexpr QRgb WhiteColour = 0xFFFFFF;
  // The background of the surface view after a draw.
  static constexpr QRgb SurfaceBackgroundColour = 0xDDFFFF;

  static bool Shown(const QImage& picture) { return FirstPixelOf(picture, PanelColour).x() >= 0; }

  // Throws TSessionFailure when the window is not on the picture.
  explicit TOrbicutScreen(const QImage& picture) : Origin(FirstPixelOf(picture, PanelColour) - PanelOfView3D) {
    if (!Shown(picture)) throw TSessionFailure("the main window is not on the screen");
  }

  // Rectangles on the screen
  QRect View3D() const { return At({9, 4, 400, 400}); }
  QRect View2D() const { return At({422, 4, 492, 492}); }
  QRect StatusLine() const { return At({0, 585, 922, 20}); }
  QRect DrawButton() const { return At({419, 504, 94, 37}); }
  QRect ZField() const { return At({46, 471, 365, 21}); }
  QRect PField() const { return At({618, 512, 38, 21}); }
  QRect RadiusField() const { return At({290, 542, 60, 21}); }
  // The strip along the top of the 3D view in which p's cursor moves; a
  // cursor position on its track is a pixel column of the strip.
  QRect PCursorStrip() const { return At({5, 0, 408, 4}); }

  // A point of the 3D view, in the view's own pixels.
  QPoint InView3D(QPoint pixel) const { return View3D().topLeft() + pixel; }
  // The middle of p's cursor when it stands at a position of its track.
  QPoint PCursorAt(int position) const { return PCursorStrip().topLeft() + QPoint(position + 2, 2); }

 private:
  // The panel around the 3D view, whose top-left is the first panel pixel.
  static constexpr QPoint PanelOfView3D{5, 0};

  QRect At(const QRect& inClientArea) const { return inClientArea.translated(Origin); }

  QPoint Origin;
};
