// The window tests need one QApplication for the whole run, on the offscreen platform
// unless the environment names another.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/error_report.h"

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QApplication::setApplicationName(QLatin1String(chordwright::app::kApplicationTitle));
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
