// The colour picker: a tool window in which the user edits the colour ramps
// of both sides of the surface and picks the background. The HS box shows
// the hue disk with the ramp curve and its nodes, the L box the lightness
// columns of the curve's hues with the curve's lightness profile. Every
// change rebuilds the side's palette and tells the main window.
#pragma once

#include <QWidget>
#include <array>

#include "Bitmap32.h"
#include "GammaRamps.h"

class QMouseEvent;
class QTabBar;
class TPaintBox;

// The window that owns the picker and answers its notifications by
// recolouring its picture from SidePalettes.
class TGammaPickerOwner {
 public:
  virtual void GammaChanged(int side) = 0;
  virtual void BackgroundChanged(int side) = 0;

 protected:
  ~TGammaPickerOwner() = default;
};

class TGammaPicker : public QWidget, public TGammaRamps {
  Q_OBJECT
 public:
  // A hidden tool window of owner; its ramps still have to be set (the
  // owner's start-up does that).
  TGammaPicker(QWidget* owner, TGammaPickerOwner& mainWindow);

  // Makes side current and repaints both boxes; notify tells the main window.
  void ShowSide(int side, bool notify);
  void DispatchGammaChange();
  void DispatchBackgroundChange();

  // Event handlers
  void OnPaintPicker();
  void OnChangeGammaTabs();
  void PaintHSBox();
  void MouseDownInHSBox(const QMouseEvent* event);
  void MouseMoveInHSBox(const QMouseEvent* event);
  void MouseUpInHSBox();
  void PaintLBox();
  void MouseDownInLBox(const QMouseEvent* event);
  void MouseMoveInLBox(const QMouseEvent* event);
  void MouseUpInLBox();

  // Controls
  QTabBar* GammaTabs;
  TPaintBox* HSBox;
  TPaintBox* LBox;

  TGammaPickerOwner& MainWindow;
  TBitmap HueBitmap;    // the hue disk, white outside it
  TBitmap LightBitmap;  // the lightness columns; column 0 stays white
  TRectangle LightRect, HueRect;
  TPixelPoint LastPoint;  // last mouse position used in the HS box
  bool MovingCurve = false;  // a Ctrl-drag moves the whole curve
  bool TurningDisk = false;  // a plain drag turns the hue disk
  std::array<bool, RampNodeCount> NodeGrabbed{};

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void PaintHueDisk();
  void PaintLightColumn(const THueSat& hs, int c);
  void DrawHsCurve();
  void DrawLightCurve();
  // What the mouse handlers do after changing nodes: both boxes redrawn, the
  // palette rebuilt and the main window told.
  void Refresh();

  void MoveCurve(const TPixelPoint& point);
  void TurnDisk(const TPixelPoint& point);
  void DragNode(const TPixelPoint& point);
  void PickBackground(TPixelWord pixel);
  void ReleaseNodes();
};
