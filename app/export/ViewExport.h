// The pictures and the curve of a drawn surface as files: the 3D view, the
// curve view in its current mode, and the curve nodes as a table. The
// command line's export and the File menu's export write the same files.
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

#include "FigureStyle.h"

class TBasicSurfForm;
class TCurveView;
class TCut;

inline constexpr const char* SurfaceImageName = "surface.png";
inline constexpr const char* SurfacePdfName = "surface.pdf";
inline constexpr const char* CurveImageName = "curve.png";
inline constexpr const char* CurveSvgName = "curve.svg";
inline constexpr const char* CurvePdfName = "curve.pdf";
inline constexpr const char* NodesTableName = "nodes.csv";
inline constexpr const char* NodesTableHeader = "u,v,x,y,z,start";

// The two views as the window shows them after a repaint.
struct TViewPictures {
  QImage Surface, Curve;
};
TViewPictures RepaintedViews(TBasicSurfForm& form);
// The two views of the cut drawn without a window, as the window shows them
// while it marks no critical points.
TViewPictures DrawnViews(const TCut& cut, TCurveView& curveView);

QByteArray PngBytes(const QImage& image);

// x with enough digits to read back exactly, as the tables write numbers.
inline constexpr int ExactDigits = 17;
QString ExactNumber(double x);

// Files of an export: each name with its whole contents.
using TExportFiles = std::vector<std::pair<const char*, QByteArray>>;

// Writes the files into folder, which must exist, in their order, each
// replaced only once it is complete. Returns their names; throws
// SurfaceFileError naming the first file that could not be written.
QStringList WriteExportFiles(const QString& folder, const TExportFiles& files);

// Writes the files into folder, which must exist: the views as PNG images
// (the pictures of views);
// the surface view also as a PDF page rendered at print resolution with its
// overlays as lines (SurfacePage.h); the curve view
// also as vector graphics, SVG and PDF, drawn by the code that draws it on
// the screen at the nodes' full precision; the nodes; and the critical radii.
// Without a style the PNG images keep the screen's colours and the vector
// pictures are drawn for paper; a style given is that of every picture.
// Each file is replaced only once it is complete, so a failed write leaves
// what was there. Returns the names of the files in
// the order they were written; throws SurfaceFileError naming the first file
// that could not be written.
QStringList WriteViewExport(TCut& cut, TCurveView& curveView, const TViewPictures& views, const QString& folder,
                            std::optional<TFigureStyle> style = std::nullopt);
