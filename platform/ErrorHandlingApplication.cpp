/*
 * Catches whatever an event handler throws, so that no exception unwinds through Qt's event loop.
 */
#include "ErrorHandlingApplication.h"

#include <exception>

#include "DialogSeams.h"

TErrorHandlingApplication::TErrorHandlingApplication(int& argc, char** argv)
    : QApplication(argc, argv) {}

bool TErrorHandlingApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& failure) {
    ShowErrorMessage(QString::fromLocal8Bit(failure.what()));
  } catch (...) {
    ShowErrorMessage("Unknown error");
  }
  // A failed event is reported to Qt as not handled.
  return false;
}
