/*
 * Turns the surface view and the curve view into pictures and export files. A pair of pictures
 * comes either from a form's paint boxes or from drawing on fresh images without a window.
 * WriteViewExport takes such a pair, adds the vector pictures and the tables made from the cut,
 * and hands names and bytes to WriteExportFiles, which writes them in the order given.
 */
#include "ViewExport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <utility>

#include "Canvas.h"
#include "CriticalRadii.h"
#include "CurveView.h"
#include "Cut.h"
#include "FBasicSurfForm.h"
#include "Overlays.h"
#include "PaintBox.h"
#include "SurfaceFile.h"
#include "SurfacePage.h"
#include "VectorPicture.h"

namespace {

const char* const SurfaceTitle = "Orbicut surface view";
const char* const CurveTitle = "Orbicut curve view";

// One line per curve node, in the order the tracer delivered them.
QByteArray NodesTable(const TCut& cut) {
  QString table = QString(NodesTableHeader) + '\n';
  // The nodes are counted from 1, so the last one is at NodeCount() itself.
  for (int i = 1; i <= cut.NodeCount(); ++i) {
    const Node3D& node = cut.Curve.Nodes[i];
    // QString::number writes a decimal point whatever the locale, so a comma stands only between
    // columns.
    table += QStringList{ExactNumber(node.UV.u), ExactNumber(node.UV.v), ExactNumber(node.P.x),
                         ExactNumber(node.P.y), ExactNumber(node.P.z), QString::number(node.Start)}
                 .join(',');
    table += '\n';
  }
  return table.toLatin1();
}

}  // namespace

QString ExactNumber(double x) { return QString::number(x, 'g', ExactDigits); }

QByteArray PngBytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

TViewPictures RepaintedViews(TBasicSurfForm& form) {
  form.Drawing3D->Invalidate();
  form.drawing2D->Invalidate();
  return {form.Drawing3D->Surface(), form.drawing2D->Surface()};
}

TViewPictures DrawnViews(const TCut& cut, TCurveView& curveView) {
  const TRectangle& rect = curveView.Rect2D;
  // Right and Bottom serve as width and height, so that the rectangles' coordinates are the
  // images' pixel coordinates.
  TViewPictures views{QImage(cut.Rect3D.Right, cut.Rect3D.Bottom, QImage::Format_RGB32),
                      QImage(rect.Right, rect.Bottom, QImage::Format_RGB32)};
  // A new QImage holds uninitialised pixels, so both are filled before anything is drawn.
  views.Surface.fill(Qt::white);
  views.Curve.fill(Qt::white);
  TCanvas surface(&views.Surface), curve(&views.Curve);
  if (cut.SurfaceReady) {
    DrawSurfaceView(cut, surface);
    curveView.DrawCurve2D(curve, rect);
  } else {
    surface.FillRect(cut.Rect3D);
    curve.FillRect(rect);
  }
  // The canvases paint on the images inside views, so they let go of them before views is
  // returned.
  surface.Release();
  curve.Release();
  return views;
}

QStringList WriteViewExport(TCut& cut, TCurveView& curveView, const TViewPictures& views, const QString& folder,
                            std::optional<TFigureStyle> style) {
  // The screen's look on the view's own background, as the screen shows it.
  TBrush viewBrush;
  if (const std::optional<TColour> ground = CurveViewLook(TFigureStyle::Screen).Ground)
    viewBrush = {*ground, TBrushStyle::Solid};
  // Without a style the curve's files differ in look: SVG and PDF take Paper, while the PNG keeps
  // the screen's picture.
  const TCurveViewLook vectorLook = CurveViewLook(style.value_or(TFigureStyle::Paper));
  const TRectangle& rect = curveView.Rect2D;
  const auto drawCurve = [&curveView, &rect, &viewBrush, &vectorLook](TCanvas& canvas) {
    canvas.Brush = viewBrush;
    curveView.DrawCurve2D(canvas, rect, vectorLook);
  };
  const QSize curveSize(rect.Right - rect.Left, rect.Bottom - rect.Top);
  // The screen's picture unless another look is asked for.
  QImage curveImage = views.Curve;
  if (style.value_or(TFigureStyle::Screen) != TFigureStyle::Screen) {
    // Painting detaches curveImage from views.Curve, whose pixels it shares until then, so the
    // caller's picture stays as it was. The canvas ends with this block, before PngBytes reads the
    // image.
    TCanvas canvas(&curveImage);
    curveView.DrawCurve2D(canvas, rect, CurveViewLook(*style));
  }
  // Everything is made before the first file is written.
  return WriteExportFiles(folder, {
      {SurfaceImageName, PngBytes(views.Surface)},
      {SurfacePdfName, SurfacePdf(cut, SurfaceTitle)},
      {CurveImageName, PngBytes(curveImage)},
      {CurveSvgName, SvgPicture(curveSize, CurveTitle, drawCurve)},
      {CurvePdfName, PdfPicture(curveSize, CurveTitle, drawCurve)},
      {NodesTableName, NodesTable(cut)},
      {CriticalTableName, CriticalRadiiTable(cut.CriticalRadii->Current(), cut.CriticalRadii->State())},
  });
}

// When a write throws, the files before it stay in the folder and the caller gets no list of them.
QStringList WriteExportFiles(const QString& folder, const TExportFiles& files) {
  const QDir dir(folder);
  QStringList written;
  for (const auto& [name, bytes] : files) {
    WriteWholeFile(dir.filePath(name), bytes);
    written.append(name);
  }
  return written;
}
