// A paint box: a widget whose picture lives in an off-screen image that the
// program draws into at any time through a canvas. Painting the widget only
// copies that image to the screen.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "Canvas.h"

class QMouseEvent;

class TPaintBox : public QWidget {
  Q_OBJECT
 public:
  TPaintBox(QWidget* parent, int left, int top, int width, int height);

  // The canvas on the image; handing it out schedules a screen update, since
  // whoever asks for it is about to draw.
  TCanvas& Canvas();
  // The picture as the screen shows it.
  const QImage& Surface();

  // Rebuilds the picture through OnPaint and shows it, as when the system
  // asks for a repaint.
  void Invalidate();

  // Redraws the whole picture into the image; run when the box is shown or
  // resized and by Invalidate.
  std::function<void()> OnPaint;
  // Whether the image holds a picture to show; while it answers false, every
  // paint clears the box with the canvas's brush, whatever was drawn since.
  std::function<bool()> ShowsPicture;
  // Mouse handlers of the box, in its own pixel coordinates.
  std::function<void(QMouseEvent*)> OnMouseDown, OnMouseMove, OnMouseUp;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void RunPaintHandler();

  QImage Image;
  TCanvas ImageCanvas;
};
