/*
 * Hands a drawing callback a canvas on an SVG or PDF device that writes into memory, and returns
 * the bytes once that canvas is gone.
 */
#include "VectorPicture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSvgGenerator>

#include "Canvas.h"

namespace {

constexpr int PointsPerInch = 72;

}  // namespace

QByteArray SvgPicture(const QSize& size, const QString& title, const TCanvasDrawing& draw) {
  return SvgPicture(QRectF(QPointF(0, 0), QSizeF(size)), title, draw);
}

QByteArray SvgPicture(const QRectF& box, const QString& title, const TCanvasDrawing& draw) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  // toSize rounds to whole pixels while the view box keeps fractions: a box 100.4 wide gets size
  // 100 and view box 100.4.
  generator.setSize(box.size().toSize());
  generator.setViewBox(box);
  generator.setResolution(PointsPerInch);
  generator.setTitle(title);
  {
    // The block destroys the canvas before bytes is returned, because the generator writes its
    // document out when painting ends.
    TCanvas canvas(&generator, TLineDrawing::Paths);
    draw(canvas);
  }
  return bytes;
}

QByteArray PdfPicture(const QSizeF& size, const QString& title, const TCanvasDrawing& draw) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setResolution(PointsPerInch);
  // ExactMatch keeps Qt from substituting a standard page size that is merely close.
  writer.setPageSize(QPageSize(size, QPageSize::Point, QString(), QPageSize::ExactMatch));
  writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
  writer.setTitle(title);
  writer.setCreator(QCoreApplication::applicationName());
  {
    TCanvas canvas(&writer, TLineDrawing::Paths);
    canvas.Painter().setRenderHint(QPainter::LosslessImageRendering);
    draw(canvas);
  }
  return bytes;
}
