/*
 * Drawing goes into the image through the canvas, and paintEvent copies it to the widget. OnPaint
 * runs on show, on a visible resize and on Invalidate, not on ordinary repaints.
 */
#include "PaintBox.h"

#include <QMouseEvent>
#include <QPainter>

TPaintBox::TPaintBox(QWidget* parent, int left, int top, int width, int height)
    : QWidget(parent), Image(width, height, QImage::Format_RGB32), ImageCanvas(&Image) {
  Image.fill(Qt::white);
  setGeometry(left, top, width, height);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

TCanvas& TPaintBox::Canvas() {
  update();
  return ImageCanvas;
}

const QImage& TPaintBox::Surface() {
  // Ends the open painter, so that pending lines reach the image before it is read.
  ImageCanvas.Release();
  return Image;
}

void TPaintBox::Invalidate() {
  RunPaintHandler();
  update();
}

void TPaintBox::RunPaintHandler() {
  if (OnPaint) OnPaint();
}

void TPaintBox::paintEvent(QPaintEvent*) {
  // Uses ImageCanvas directly, since Canvas() would schedule another update from within each
  // paint.
  if (ShowsPicture && !ShowsPicture()) ImageCanvas.FillRect({0, 0, Image.width(), Image.height()});
  QPainter painter(this);
  painter.drawImage(0, 0, Surface());
}

void TPaintBox::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  RunPaintHandler();
}

void TPaintBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A hidden box can wait: showEvent runs the handler later.
  if (isVisible()) RunPaintHandler();
}

void TPaintBox::mousePressEvent(QMouseEvent* event) {
  if (OnMouseDown) OnMouseDown(event);
}

void TPaintBox::mouseMoveEvent(QMouseEvent* event) {
  if (OnMouseMove) OnMouseMove(event);
}

void TPaintBox::mouseReleaseEvent(QMouseEvent* event) {
  if (OnMouseUp) OnMouseUp(event);
}
