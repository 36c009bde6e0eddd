// The window needs an application object; the benchmarks of a program share
// one, on Qt's offscreen platform unless another is asked for.
#pragma once

#include <QApplication>

inline void StartOffscreenApplication() {
  static QApplication* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orbicut_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)application;
}
