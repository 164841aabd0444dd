// The main window, TScaleForm (its one instance is ScaleForm): the two file names, the two
// limits, the reading of arcs, and the buttons that browse, convert, help and close. Every conversion goes to
// the engine's RunConversion; the window only collects the request and shows the outcome.
#pragma once

#include <QWidget>

#include <string>
#include <vector>

#include "app/seams.h"
#include "app/settings_file.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace chordwright::app {

inline constexpr const char* kHelpCaption = "Help on Chordwright Conversion Program";
inline constexpr const char* kHelpText =
    "This program takes a G Code File, and converts\nall Arcs to short lines.\n\n"
    "To operate, select 2 file names, max segment & degree values and press the\n"
    "'Convert' button.\n";

class TScaleForm : public QWidget {
  Q_OBJECT

 public:
  TScaleForm(WindowSeams seams, SettingsFile settingsFile, QWidget* parent = nullptr);
  ~TScaleForm() override;  // runs FormDestroy

  void CentreOnScreen();

  // The handlers, named for the events they answer.
  void FormCreate();
  void OriginalGCodeButtonClick();
  void NewGCodeButtonClick();
  void ConvertButtonClick();
  void HelpButtonClick();
  void PreviewButtonClick();  // opens a preview window of the input file
  void CloseButtonClick();
  void FormDestroy();  // throws SettingsError when Data.ini cannot be written anywhere

  // The controls that a run disables and enables again, in that order.
  std::vector<QWidget*> LockedControls() const;

  QLabel* Label1 = nullptr;
  QLineEdit* Edit1 = nullptr;  // the input file name
  QPushButton* OriginalGCodeButton = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* Edit2 = nullptr;  // the output file name
  QPushButton* NewGCodeButton = nullptr;
  QLabel* Label3 = nullptr;  // the status label
  QLabel* Label4 = nullptr;
  QLineEdit* Edit3 = nullptr;  // the maximum segment length, mm
  QLabel* Label5 = nullptr;
  QLineEdit* Edit4 = nullptr;  // the maximum arc angle, degrees
  QPushButton* ConvertButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QPushButton* HelpButton = nullptr;
  QLabel* Label6 = nullptr;
  QComboBox* ReadingBox = nullptr;  // how arcs are read: Legacy (item 0) or Standard (item 1)
  QPushButton* PreviewButton = nullptr;  // under Help

  FileDialogSettings OpenDialog1;
  FileDialogSettings SaveDialog1;

 private:
  void SetUpWindow();
  void CreateControls();
  void CreateDialogs();
  void SetTabOrder();
  void ConnectHandlers();
  void ReportError(const std::exception& error);
  ReadingMode SelectedReading() const;

  WindowSeams Seams;
  SettingsFile Settings;
  std::string Attribution;
  ArcCentreStart ArcCentres = ArcCentreStart::FromReading;  // from Data.ini, no control
};

}  // namespace chordwright::app
