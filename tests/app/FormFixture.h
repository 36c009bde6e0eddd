// A fresh main window per test, with helpers to fill its fields the way a
// user does and to read back its views.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <cmath>
#include <memory>

#include "Beep.h"
#include "FBasicSurfForm.h"
#include "PaintBox.h"
#include "PixelCount.h"

class FormFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TBasicSurfForm>();
    Form->show();
  }

  // Replaces the field's text by typing, as a user does.
  void Type(int tag, const QString& text) {
    QLineEdit* edit = Form->EditWithTag(tag);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
  }

  void SetFormulas(const QString& x, const QString& y, const QString& z) {
    Type(1, x);
    Type(2, y);
    Type(3, z);
  }

  void ClickDraw() { QTest::mouseClick(Form->DrawButton, Qt::LeftButton); }

  // The plane z = 0 over [-1, 1]^2, cut by a sphere about the surface point
  // at (cu, cv).
  void DrawPlane(const QString& radius, const QString& cu = "0", const QString& cv = "0",
                 const QString& grid = "40") {
    SetFormulas("u", "v", "0");
    Type(TBasicSurfForm::TagCentreU, cu);
    Type(TBasicSurfForm::TagCentreV, cv);
    Type(TBasicSurfForm::TagRadius, radius);
    Type(TBasicSurfForm::TagGrid, grid);
    ClickDraw();
  }

  // z overflows only where |u - 0.0123| < 0.001, a band between two columns
  // of grid vertices: the surface draws, and so does a sphere clear of the
  // band, but a point in the band cannot be evaluated. The sphere is about
  // the point at (-0.5, 0).
  void DrawOverflowBand(const QString& radius) {
    SetFormulas("u", "v", "sqrt(0.000001-(u-0.0123)^2)*10^313");
    Type(TBasicSurfForm::TagCentreU, "-0.5");
    Type(TBasicSurfForm::TagRadius, radius);
    ClickDraw();
  }

  // z = (10u)^400 over u in [-0.1, 0.1] renders, but its point at u = 1,
  // where the sphere's centre is asked for, overflows.
  void DrawWithCentreBeyondTheGrid() {
    SetFormulas("u", "v", "(10u)^400");
    Type(TBasicSurfForm::TagUMin, "-0.1");
    Type(TBasicSurfForm::TagUMax, "0.1");
    Type(TBasicSurfForm::TagCentreU, "1");
    ClickDraw();
  }

  // Mouse events as the window system delivers them: a press or release of
  // one button, and moves that carry the buttons pressed so far and the keys
  // given.
  static void Press(QWidget* widget, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(widget, button, keys, at);
  }
  static void Release(QWidget* widget, Qt::MouseButton button, QPoint at,
                      Qt::KeyboardModifiers keys = {}) {
    QTest::mouseRelease(widget, button, keys, at);
  }
  static void DragTo(QWidget* widget, QPoint at, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseEvent(QTest::MouseMove, widget, Qt::NoButton, keys, at);
  }
  // A move with no button held; the application hands it only to a widget
  // that tracks the mouse, as it does with the window system's moves.
  static void Hover(QWidget* widget, QPoint at) {
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
  }

  QString StatusText() const { return Form->InfoBar->currentMessage(); }

  // The pixels of a colour in a picture, and how many of them lie farther
  // than the tolerance from the circle of a radius about a centre.
  struct CirclePixels {
    int ofColour = 0, offCircle = 0;
  };
  static CirclePixels PixelsAgainstCircle(const QImage& image, QRgb colour, double cx, double cy, double radius,
                                          double tolerance) {
    CirclePixels pixels;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        if ((image.pixel(x, y) | 0xFF000000u) != (colour | 0xFF000000u)) continue;
        ++pixels.ofColour;
        pixels.offCircle += std::abs(std::hypot(x - cx, y - cy) - radius) > tolerance;
      }
    }
    return pixels;
  }

  std::unique_ptr<TBasicSurfForm> Form;
};
