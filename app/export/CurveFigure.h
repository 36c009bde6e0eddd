// curve.svg and curve.pdf: the curve view in its current mode drawn for a
// paper, by the code that draws it on the screen, with the figure's labels
// around it when they are asked for.
#pragma once

#include <QByteArray>
#include <QString>

#include "Canvas.h"
#include "FigureLabels.h"
#include "FigureStyle.h"

class TCurveView;
class TSurfaceDocument;

// The file's name as the figures' titles give it: without its folder and
// the surface extension, or "Untitled".
QString FigureTitle(const TSurfaceDocument& document);

// What the labels of the curve view in its current mode say.
TCurveFigureLabels CurveViewLabels(const TCurveView& curveView);

// viewBrush is the screen's ground, which the screen's colours keep.
// The view at its screen size, a pixel a point, with the labels' margins
// around it.
QByteArray CurveSvg(TCurveView& curveView, const TExportSettings& settings, const TBrush& viewBrush);
// A square page of the settings' size holding the view and the labels'
// margins; the lines and the text keep their widths and sizes in points.
QByteArray CurvePdf(TCurveView& curveView, const TExportSettings& settings, const TBrush& viewBrush);
