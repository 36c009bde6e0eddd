// One application object for every test of the program: the window tests
// need it, and the error-handler tests need it to be the program's own kind.
// The user's settings go to a folder of the test's own.
#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "ErrorHandlingApplication.h"

namespace {

class QtApplicationEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "orbicut_tests";
    static char* argv[] = {name, nullptr};
    Application = new TErrorHandlingApplication(argc, argv);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, SettingsDir.path());
  }
  void TearDown() override { delete Application; }

 private:
  TErrorHandlingApplication* Application = nullptr;
  QTemporaryDir SettingsDir;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
