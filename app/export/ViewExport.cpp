#include "ViewExport.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <utility>

#include "Canvas.h"
#include "CriticalRadii.h"
#include "CurveFigure.h"
#include "FBasicSurfForm.h"
#include "PaintBox.h"
#include "SurfaceFile.h"
#include "SurfacePage.h"

namespace {

const char* const SurfaceTitle = "Orbicut surface view";

// One line per curve node, in the order the tracer delivered them.
QByteArray NodesTable(const TBasicSurfForm& form) {
  QString table = QString(NodesTableHeader) + '\n';
  for (int i = 1; i <= form.Cut.NodeCount(); ++i) {
    const Node3D& node = form.Cut.Curve.Nodes[i];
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

QStringList WriteViewExport(TBasicSurfForm& form, const QString& folder, const TExportSettings& settings) {
  const TViewPictures views = RepaintedViews(form);
  // The screen's look on the view's own background, as the screen shows it.
  const TBrush viewBrush = form.drawing2D->Canvas().Brush;
  // The screen's picture unless another look is asked for.
  QImage curveImage = views.Curve;
  if (settings.Style.value_or(TFigureStyle::Screen) != TFigureStyle::Screen) {
    TCanvas canvas(&curveImage);
    form.DrawCurve2D(canvas, form.Rect2D, CurveViewLook(*settings.Style));
  }
  // Everything is made before the first file is written.
  return WriteExportFiles(folder, {
      {SurfaceImageName, PngBytes(views.Surface)},
      {SurfacePdfName, SurfacePdf(form, SurfaceTitle, settings.VectorStyle(), settings.PageCentimetres)},
      {CurveImageName, PngBytes(curveImage)},
      {CurveSvgName, CurveSvg(form, settings, viewBrush)},
      {CurvePdfName, CurvePdf(form, settings, viewBrush)},
      {NodesTableName, NodesTable(form)},
      {CriticalTableName, CriticalRadiiTable(form.Cut.CriticalRadii->Current(), form.Cut.CriticalRadii->State())},
  });
}

QStringList WriteExportFiles(const QString& folder, const TExportFiles& files) {
  const QDir dir(folder);
  QStringList written;
  for (const auto& [name, bytes] : files) {
    WriteWholeFile(dir.filePath(name), bytes);
    written.append(name);
  }
  return written;
}
