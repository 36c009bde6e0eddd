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
  // The curve on the stereographic projection and on the parameter plane.
  static constexpr QRgb FlatCurveColour = 0xAA00FF;
  // The curve on the sphere: the sphere's outline, the curve's visible part
  // and its hidden part.
  static constexpr QRgb SphereOutlineColour = 0xFFDDAA;
  static constexpr QRgb CurveInFrontColour = 0xFF00FF;
  static constexpr QRgb CurveBehindColour = 0xC0C0C0;

  static bool Shown(const QImage& picture) { return FirstPixelOf(picture, PanelColour).x() >= 0; }

  // Throws TSessionFailure when the window is not on the picture.
  explicit TOrbicutScreen(const QImage& picture) : Origin(FirstPixelOf(picture, PanelColour) - PanelOfView3D) {
    if (!Shown(picture)) throw TSessionFailure("the main window is not on the screen");
  }

  // Rectangles on the screen
  QRect View3D() const { return At({9, 4, 400, 400}); }
  QRect View2D() const { return At({422, 4, 492, 492}); }
  // Both views and the panels between them, none of the edit fields.
  QRect Views() const { return View3D().united(View2D()); }
  QRect StatusLine() const { return At({0, 585, 922, 20}); }
  QRect DrawButton() const { return At({419, 504, 94, 37}); }
  QRect XField() const { return At({46, 421, 365, 21}); }
  QRect YField() const { return At({46, 444, 365, 21}); }
  QRect ZField() const { return At({46, 471, 365, 21}); }
  QRect PField() const { return At({618, 512, 38, 21}); }
  QRect RadiusField() const { return At({290, 542, 60, 21}); }
  // The strip along the top of the 3D view in which p's cursor moves; a
  // cursor position on its track is a pixel column of the strip.
  QRect PCursorStrip() const { return At({5, 0, 408, 4}); }
  // A place of the window with no control, where a click only gives the
  // window the keyboard.
  QPoint QuietSpot() const { return At({480, 560, 1, 1}).topLeft(); }

  // A point of the 3D view, in the view's own pixels.
  QPoint InView3D(QPoint pixel) const { return View3D().topLeft() + pixel; }
  // A point of the curve view, in the view's own pixels.
  QPoint InView2D(QPoint pixel) const { return View2D().topLeft() + pixel; }
  // The middle of p's cursor when it stands at a position of its track.
  QPoint PCursorAt(int position) const { return PCursorStrip().topLeft() + QPoint(position + 2, 2); }

  // The 3D view shows a drawn surface: its background colour, and mostly
  // something other than the white of a cleared view.
  bool SurfaceShown(const QImage& picture) const {
    const QRect view = View3D();
    return CountColour(picture, view, SurfaceBackgroundColour) > 0 &&
           CountColour(picture, view, WhiteColour) < view.width() * view.height() / 2;
  }
  bool ViewsCleared(const QImage& picture) const {
    return CountColour(picture, View3D(), WhiteColour) == View3D().width() * View3D().height() &&
           CountColour(picture, View2D(), WhiteColour) == View2D().width() * View2D().height();
  }
  // p's cursor is on the top edge, at rest or under the pointer.
  bool PCursorShown(const QImage& picture) const {
    const QRect strip = PCursorStrip();
    return CountColour(picture, strip, CursorRestColour) + CountColour(picture, strip, CursorActiveColour) > 0;
  }

 private:
  // The panel around the 3D view, whose top-left is the first panel pixel.
  static constexpr QPoint PanelOfView3D{5, 0};

  QRect At(const QRect& inClientArea) const { return inClientArea.translated(Origin); }

  QPoint Origin;
};
