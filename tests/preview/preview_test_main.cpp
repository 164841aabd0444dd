// The preview tests need a QGuiApplication (fonts for the PNG's text), on the offscreen
// platform unless the environment names another.
#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char* argv[]) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
