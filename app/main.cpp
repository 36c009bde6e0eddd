#include "ErrorHandlingApplication.h"
#include "FBasicSurfForm.h"
#include "ResStrings.h"

int main(int argc, char** argv) {
  TErrorHandlingApplication application(argc, argv);
  application.setApplicationName(ResStrings::sProgramName);
  TBasicSurfForm form;
  form.show();
  return application.exec();
}
