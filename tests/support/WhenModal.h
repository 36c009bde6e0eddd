// Answers the next modal dialog of a test once it is up, from the dialog's
// own event loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>

// act gets the dialog. A dialog that never comes up fails the test and ends
// the wait.
inline void WhenModal(const std::function<void(QDialog&)>& act) {
  auto* timer = new QTimer;
  int ticks = 0;
  QObject::connect(timer, &QTimer::timeout, [timer, act, ticks]() mutable {
    constexpr int MostTicks = 500;
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      timer->deleteLater();
      act(*dialog);
    } else if (++ticks > MostTicks) {
      timer->deleteLater();
      ADD_FAILURE() << "no modal dialog came up";
      QCoreApplication::exit(1);
    }
  });
  timer->start(10);
}
