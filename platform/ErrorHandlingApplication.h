// The application object with the program's general error handler: an
// exception that escapes an event handler is shown with its message and the
// program goes on, instead of ending.
#pragma once

#include <QApplication>

class TErrorHandlingApplication : public QApplication {
  Q_OBJECT
 public:
  TErrorHandlingApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};
