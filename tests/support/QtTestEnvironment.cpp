// One application object for every test of the program: the window tests
// need it, and the error-handler tests need it to be the program's own kind.
#include <gtest/gtest.h>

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
  }
  void TearDown() override { delete Application; }

 private:
  TErrorHandlingApplication* Application = nullptr;
};

const auto* const Registered = ::testing::AddGlobalTestEnvironment(new QtApplicationEnvironment);

}  // namespace
