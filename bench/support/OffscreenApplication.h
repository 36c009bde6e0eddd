// The application object the window benchmarks need, made once per program,
// offscreen unless a platform is asked for.
#pragma once

#include <QApplication>

inline void EnsureOffscreenApplication() {
  static QApplication* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orbicut_bench";
    static char* argv[] = {name, nullptr};
    return new QApplication(argc, argv);
  }();
  (void)application;
}
