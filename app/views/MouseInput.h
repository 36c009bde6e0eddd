// What the window's mouse handlers read from a mouse event: the pixel, and
// the shift state, which holds the modifier keys and the buttons held.
#pragma once

#include <QMouseEvent>
#include <cstdint>
#include <cstdlib>
#include <functional>

#include "FRenderSurface.h"
#include "PaintBox.h"
#include "ShiftState.h"
#include "Vectors.h"

// The shift state goes to the renderer's DragView as it is.
static_assert(ssShift == ShiftKeyBit && ssCtrl == CtrlKeyBit);

inline TShiftState ShiftStateOf(const QMouseEvent& event) {
  const Qt::KeyboardModifiers keys = event.modifiers();
  const Qt::MouseButtons buttons = event.buttons();
  TShiftState shift = 0;
  if (keys & Qt::ShiftModifier) shift |= ssShift;
  if (keys & Qt::AltModifier) shift |= ssAlt;
  if (keys & Qt::ControlModifier) shift |= ssCtrl;
  if (buttons & Qt::LeftButton) shift |= ssLeft;
  if (buttons & Qt::RightButton) shift |= ssRight;
  if (buttons & Qt::MiddleButton) shift |= ssMiddle;
  return shift;
}

// The event's position in the coordinates of the widget that receives it.
inline TPixelPoint PixelOf(const QMouseEvent& event) {
  const QPoint point = event.position().toPoint();
  return {point.x(), point.y()};
}

// Drags act once the pointer has moved more than this many pixels, counted
// as the sum of the horizontal and vertical distances, from the last point
// handled; smaller moves add up until they pass it.
inline constexpr int DragThreshold = 4;

inline bool MovedBeyondThreshold(const TPixelPoint& last, const TPixelPoint& current) {
  return std::abs(last.x - current.x) + std::abs(last.y - current.y) > DragThreshold;
}

// A handler of a press or a move: the shift state and the pixel.
using TMouseHandler = std::function<void(TShiftState shift, int X, int Y)>;

// Hands a paint box's mouse events to the window's handlers, and lets the
// box track the mouse, so that moves arrive with no button held as well.
inline void ConnectMouse(TPaintBox* box, TMouseHandler down, TMouseHandler move, std::function<void()> up) {
  box->setMouseTracking(true);
  box->OnMouseDown = [down](QMouseEvent* event) {
    const TPixelPoint pixel = PixelOf(*event);
    down(ShiftStateOf(*event), pixel.x, pixel.y);
  };
  box->OnMouseMove = [move](QMouseEvent* event) {
    const TPixelPoint pixel = PixelOf(*event);
    move(ShiftStateOf(*event), pixel.x, pixel.y);
  };
  box->OnMouseUp = [up](QMouseEvent*) { up(); };
}
