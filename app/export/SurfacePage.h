// surface.pdf: the surface rendered again at print resolution for a square
// page, with the sphere's outline and the curve drawn over it as vector
// lines in the screen's colours or for paper.
#pragma once

#include <QByteArray>
#include <QString>

#include "FigureStyle.h"

class TCut;

inline constexpr int SurfacePagePixelsPerInch = 300;

// The page of side centimetres as PDF, on the paper's ground for paper. The
// window's view keeps its own picture.
QByteArray SurfacePdf(TCut& cut, const QString& title, TFigureStyle style, double centimetres);
