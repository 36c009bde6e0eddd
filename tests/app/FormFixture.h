// A fresh main window per test, with helpers to fill its fields the way a
// user does and to read back its views.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <memory>

#include "Beep.h"
#include "FBasicSurfForm.h"
#include "PaintBox.h"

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

  QString StatusText() const { return Form->InfoBar->currentMessage(); }

  // Pixels of the given colour in a view's picture.
  static int CountColour(const QImage& image, QRgb colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) count += (image.pixel(x, y) | 0xFF000000u) == (colour | 0xFF000000u);
    }
    return count;
  }

  std::unique_ptr<TBasicSurfForm> Form;
};
