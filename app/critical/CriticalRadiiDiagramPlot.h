// The plot of the critical radii diagram in its window: the picture the
// export draws, drawn once for each diagram and size, with the current cut
// as a cross over it. The pointer tells where it is in the family and the
// radius; a click or a drag of the left button chooses that cut.
#pragma once

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "CriticalRadiiDiagramExport.h"

class TCriticalRadiiDiagramPlot : public QWidget {
 public:
  // Reach(value, radius) at a press of the left button and at each move
  // while it is held, Settled() at its release; Hover(text) at each move,
  // with an empty text when the pointer leaves the plot.
  TCriticalRadiiDiagramPlot(QWidget* parent, std::function<void(double value, double radius)> Reach,
                            std::function<void()> Settled, std::function<void(const QString& text)> Hover);

  // The diagram shown, or none.
  void Show(const TCriticalRadiiDiagram& diagram, const TDiagramSettings& settings);
  void ShowNone();
  void ShowCross(double value, double radius);
  bool HasDiagram() const { return Diagram.has_value(); }
  // Where the plot lies in the widget and how it maps values and radii.
  TDiagramFrame Frame() const;
  // The family's value, the radius and the kinds of the curves at a point
  // of the widget; empty outside the plot.
  QString TextAt(const QPointF& point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void DrawPicture();
  bool ReachAt(const QPointF& point);

  std::function<void(double, double)> Reach;
  std::function<void()> Settled;
  std::function<void(const QString&)> Hover;
  std::optional<TCriticalRadiiDiagram> Diagram;
  TDiagramSettings Settings;
  // The diagram drawn at the widget's size.
  QImage Picture;
  std::optional<QPointF> Cross;  // value and radius
};
