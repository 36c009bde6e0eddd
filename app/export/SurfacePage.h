// surface.pdf: the surface rendered again at print resolution for a square
// page, with the sphere's outline and the curve drawn over it as vector
// lines in the screen's colours or for paper.
#pragma once

#include <QByteArray>
#include <QString>

#include "FigureStyle.h"

class TBasicSurfForm;

inline constexpr int SurfacePagePixelsPerInch = 300;

// The page of side centimetres as PDF. The window's view keeps its own
// picture.
QByteArray SurfacePdf(TBasicSurfForm& form, const QString& title, TFigureStyle style, double centimetres);
