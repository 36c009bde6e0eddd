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
