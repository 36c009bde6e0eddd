// How a figure is coloured and drawn: as the screen shows it, or for paper —
// white ground, a dark curve at least a point wide, the far side dashed
// rather than pale, and every line at least 3 : 1 against white.
#pragma once

#include <QString>
#include <optional>

#include "Canvas.h"

enum class TFigureStyle { Screen, Paper };

// The names the command line and the export's question give the styles:
// "screen", "paper".
std::optional<TFigureStyle> FigureStyleNamed(const QString& name);

// The pens of the curve view. Widths are in the device's units.
struct TCurveViewLook {
  // The ground the view is filled with; none keeps the canvas's brush.
  std::optional<TColour> Ground;
  TPen Curve;    // the flat views' curve
  TPen Front;    // an arc on the sphere's near side
  TPen Back;     // an arc on its far side
  TPen Outline;  // the sphere's outline
};

// The look of style on a device with unitsPerPoint units to a point (1 for
// an image and for SVG and PDF pictures, where a pixel is a point).
TCurveViewLook CurveViewLook(TFigureStyle style, double unitsPerPoint = 1);

// The pens of the sphere's outline and the curve drawn over the surface
// view; on paper the curve view's curve and outline.
struct TOverlayLook {
  TPen Sphere;
  TPen Curve;
};
TOverlayLook OverlayLook(TFigureStyle style, double unitsPerPoint = 1);

inline constexpr double DefaultPageCentimetres = 10;
inline constexpr double LeastPageCentimetres = 3, MostPageCentimetres = 100;

// A page's side in points: a PDF page is a whole number of them.
double PagePoints(double centimetres);

// What the user asks of an export's pictures.
struct TExportSettings {
  TExportSettings(std::optional<TFigureStyle> style = std::nullopt, std::optional<bool> labels = std::nullopt,
                  double pageCentimetres = DefaultPageCentimetres)
      : Style(style), Labels(labels), PageCentimetres(pageCentimetres) {}

  // The look of every picture; none: the PNG images as on the screen, the
  // vector pictures for paper.
  std::optional<TFigureStyle> Style;
  // Titles, captions, frames and ticks on the vector pictures; none: with
  // the paper style, without the screen's.
  std::optional<bool> Labels;
  // The side of the square PDF pages.
  double PageCentimetres = DefaultPageCentimetres;

  TFigureStyle VectorStyle() const { return Style.value_or(TFigureStyle::Paper); }
  bool VectorLabels() const { return Labels.value_or(VectorStyle() == TFigureStyle::Paper); }
};
