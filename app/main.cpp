// chordwright: the desktop window.
#include <QApplication>
#include <QLineEdit>
#include <QProcessEnvironment>

#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/error_report.h"
#include "app/scale_form.h"
#include "app/seams.h"
#include "app/settings_file.h"

using namespace chordwright::app;

// Gives 0 for help and version, 2 for a bad command line, 1 for an exception that arrives here,
// and otherwise the event loop's own status.
int main(int argc, char* argv[]) {
  // Before Qt starts, which needs a display.
  if (const std::optional<int> status = AnswerWithoutWindow(argc, argv, stdout)) return *status;

  QApplication application(argc, argv);
  QApplication::setApplicationName(QLatin1String(kApplicationTitle));
  QGuiApplication::setDesktopFileName(QStringLiteral("chordwright"));
  // Read from Qt and not from argv, because the QApplication constructor has taken out the options
  // it understands. mid(1) drops the program's name.
  const WindowCommandLine commandLine = ReadCommandLine(QCoreApplication::arguments().mid(1));
  if (!commandLine.Problem.empty()) {
    std::fprintf(stderr, "chordwright: %s\nTry 'chordwright --help' for more information.\n",
                 commandLine.Problem.c_str());
    return 2;
  }
  // Declared outside the try block so that the handler can still use it.
  const WindowSeams seams = DesktopSeams();
  try {
    auto ScaleForm = std::make_unique<TScaleForm>(
        seams, SettingsFile::ForExecutable(QApplication::applicationDirPath(),
                                           QProcessEnvironment::systemEnvironment()));
    // The input is set first, so it is in place when the preview is asked for below.
    if (!commandLine.InputFile.isEmpty()) ScaleForm->UseInputFile(commandLine.InputFile);
    ScaleForm->CentreOnScreen();
    ScaleForm->show();
    // "chordwright --preview FILE": FILE as the input, its preview open.
    if (commandLine.Preview) ScaleForm->PreviewButtonClick();
    const int status = QApplication::exec();
    ScaleForm.reset();  // FormDestroy writes the settings
    return status;
  } catch (const std::exception& error) {
    // Unwinding has already destroyed the form here, so the box has no parent.
    ShowErrorReport(seams, nullptr, error.what());
    return 1;
  }
}
