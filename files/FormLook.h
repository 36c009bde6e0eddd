// Fonts and colours of the small windows, given as the windows' designs give
// them: a family, a height in pixels, bold or not, and a text colour.
#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QWidget>

inline QFont PixelFont(const char* family, int pixels, bool bold) {
  QFont font(family);
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

inline void SetLook(QWidget* widget, const QFont& font, const QColor& textColour) {
  widget->setFont(font);
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, textColour);
  palette.setColor(QPalette::Text, textColour);
  palette.setColor(QPalette::ButtonText, textColour);
  widget->setPalette(palette);
}

inline void SetBackground(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, colour);
  widget->setPalette(palette);
  widget->setAutoFillBackground(true);
}
