// surface.pdf: the surface rendered again at print resolution for a square
// page, with the sphere's outline and the curve drawn over it as vector
// lines, as the screen's view shows them.
#pragma once

#include <QByteArray>
#include <QString>

class TCut;

inline constexpr double SurfacePageCentimetres = 10;
inline constexpr int SurfacePagePixelsPerInch = 300;

// The page of side centimetres as PDF. The window's view keeps its own
// picture.
QByteArray SurfacePdf(TCut& cut, const QString& title, double centimetres = SurfacePageCentimetres);
