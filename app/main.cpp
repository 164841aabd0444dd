// chordwright: the desktop window.
#include <QApplication>
#include <QLineEdit>
#include <QProcessEnvironment>

#include <memory>

#include "app/error_report.h"
#include "app/scale_form.h"
#include "app/seams.h"
#include "app/settings_file.h"

using namespace chordwright::app;

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  QApplication::setApplicationName(QLatin1String(kApplicationTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral("chordwright"));
  const WindowSeams seams = DesktopSeams();
  try {
    auto ScaleForm = std::make_unique<TScaleForm>(
        seams, SettingsFile::ForExecutable(QApplication::applicationDirPath(),
                                           QProcessEnvironment::systemEnvironment()));
    ScaleForm->CentreOnScreen();
    ScaleForm->show();
    // "chordwright --preview FILE": FILE as the original program, its preview open.
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--preview")) {
      ScaleForm->Edit1->setText(arguments[2]);
      ScaleForm->PreviewButtonClick();
    }
    const int status = QApplication::exec();
    ScaleForm.reset();  // FormDestroy writes the settings
    return status;
  } catch (const std::exception& error) {
    ShowErrorReport(seams, nullptr, error.what());
    return 1;
  }
}
