// The main window, TScaleForm (its one instance is ScaleForm): the two file names, the
// limits, the reading of arcs and of their centres, and the buttons that browse, convert, help and close (or
// stop a run). Every conversion goes to the engine's RunConversion; the window only
// collects the request and shows the outcome.
#pragma once

#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

#include "app/seams.h"
#include "app/settings_file.h"
#include "run/driver.h"

class QCloseEvent;
class QComboBox;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

namespace chordwright::app {

class QtFrontEnd;

inline constexpr const char* kHelpCaption = "Help on Chordwright Conversion Program";
inline constexpr const char* kHelpText =
    "This program takes a G Code File, and converts\nall Arcs (G2, G3) to short lines (G1).\n\n"
    "Original G Code File: the program to convert. Browse for it, type its name, drop it "
    "on the window or name it on the command line.\n"
    "New G Code File: the name of the converted program, filled in from the original with "
    "its extension kept (part.gcode gives \"part Chordwright.gcode\"); change it as you like.\n"
    "Max Segment Length (mm): the longest line an arc becomes.\n"
    "Max Arc Angle (degrees): the widest angle a line may span around the arc's centre.\n"
    "Max Deviation (mm): the largest distance between a line and its arc; leave it empty "
    "for no such limit.\n"
    "Reading: how the program is read. Standard (the usual choice) reads it as RS274 "
    "controllers, slicers and today's CAM programs do: I, J and K relative to the arc's start "
    "(until G90.1), arcs by radius (R), and codes the converter does not handle (G28, M104, "
    "...) written through as the program has them. Legacy converts every file as this "
    "program first did: I, J and K give the arc's centre as a position (until G91.1), arcs "
    "by radius are refused, and unknown codes are kept as comments for you to check. A "
    "program with arcs by radius needs the Standard reading.\n"
    "Arc Centres: how I, J and K are read until the program says G90.1 or G91.1. Reading's "
    "default: as the reading has them (from the arc's start in Standard, as positions in "
    "Legacy); Absolute: always as positions; Incremental: always from the arc's start. When "
    "a run ends because an arc fits only the other way of reading its centre, the error says "
    "what to choose: Absolute or Incremental here, or the Standard reading.\n"
    "Convert (or Enter) converts. Close closes the window; during a run it stops the run. "
    "Closing the window during a run asks first, then stops the run and closes.\n"
    "Preview shows the toolpath of the original as it would be converted with these "
    "settings, without writing anything: the program's moves (arcs as arcs, rapids dashed) "
    "with the segments over them, seen from the top, the front or the side (XY, XZ, YZ; at "
    "first onto the plane of most arcs). The wheel zooms, dragging pans, and the line under "
    "the pointer is named at the bottom.\n\n"
    "Units: the converted program is always in millimetres. Lengths and feeds of a program "
    "in inches (G20) are multiplied by 25.4.\n\n"
    "When the converted program exists already, you are asked whether to replace it; it is "
    "replaced only when the run succeeds. A run that fails or is stopped leaves no file "
    "behind and an older one as it was. Notes on the conversion are listed after the run; "
    "Copy puts them on the clipboard.\n\n"
    "The limits, the reading, the arc centres and the last folder are kept for next time in "
    "Data.ini.\n";
inline constexpr const char* kAboutButton = "About";
inline constexpr const char* kAboutCaption = "About Chordwright";

// The About box: the version and the licence.
QString AboutText();

// The filters of both file dialogs, the first selected at first.
inline const QStringList kFileDialogFilters = {
    QStringLiteral("G-code files (*.nc *.ngc *.gcode *.gc *.tap *.cnc *.txt)"),
    QStringLiteral("All files (*)")};

// The question before an existing output is replaced (caption "Replace file?").
inline QString ReplaceQuestionText(const QString& outputPath) {
  return QStringLiteral("%1 already exists. Replace it?").arg(QFileInfo(outputPath).fileName());
}

// Asked when the window is closed during a run.
inline constexpr const char* kStopAndCloseQuestion = "Stop the conversion and close?";

// Shown once, at close, when changed settings could not be kept in a read-only Data.ini.
inline QString SettingsNotSavedText(const QString& settingsFile) {
  return QStringLiteral("The settings were not saved: %1 is read-only.").arg(settingsFile);
}

class TScaleForm : public QWidget {
  Q_OBJECT

 public:
  TScaleForm(WindowSeams seams, SettingsFile settingsFile, QWidget* parent = nullptr);
  ~TScaleForm() override;  // runs FormDestroy

  void CentreOnScreen();

  // Makes `path` the input as Browse does: the output name derived from it, both dialogs
  // moved to its folder. For a file named on the command line or dropped on the window.
  void UseInputFile(const QString& path);

  // The handlers, named for the events they answer.
  void FormCreate();
  void OriginalGCodeButtonClick();
  void NewGCodeButtonClick();
  void ConvertButtonClick();
  void HelpButtonClick();
  void PreviewButtonClick();            // opens a preview window of the input file
  void CloseButtonClick();              // during a run: stops it, the window stays open
  void Edit1Edit(const QString& text);  // the user typed in the input box
  void AboutClick();                    // the About button of the Help box
  void FormDestroy();                   // throws SettingsError when Data.ini cannot be written

  // The controls that a run disables and enables again, in that order. Close stays
  // enabled: it stops the run.
  std::vector<QWidget*> LockedControls() const;
  bool IsRunning() const { return Running; }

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
  QComboBox* ReadingBox = nullptr;  // how a program is read: one item a reading (kReadings)
  QLabel* Label7 = nullptr;
  QLineEdit* Edit5 = nullptr;  // the maximum deviation from the arc, mm; empty for no limit
  QPushButton* PreviewButton = nullptr;  // before Help
  QLabel* Label8 = nullptr;
  // How I, J and K are read at first: one item an ArcCentreStart, the reading's own first.
  QComboBox* ArcCentresBox = nullptr;

  FileDialogSettings OpenDialog1;
  FileDialogSettings SaveDialog1;

 protected:
  void keyPressEvent(QKeyEvent* event) override;  // Enter converts
  // During a run: asks whether to stop it and close; the window closes once it has stopped.
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;  // a dropped file is the input

 private:
  void SetUpWindow();
  void CreateControls();
  void CreateDialogs();
  void SetTabOrder();
  void ConnectHandlers();
  void ReportError(const std::exception& error);
  ReadingMode SelectedReading() const;
  ArcCentreStart SelectedArcCentres() const;
  ConversionRequest RequestFromControls() const;  // the files and settings the controls show
  bool ReplaceAgreed(ConversionRequest& request);  // asks before an existing output is replaced
  void UseDerivedName(const QString& name);
  QString OpenDialogFolder() const;
  void ClearStatus();

  WindowSeams Seams;
  SettingsFile Settings;
  std::string Attribution;
  QString LastFolder;   // of the last input chosen; kept in Data.ini
  QString DerivedName;  // the output name last derived from the input
  bool Running = false;
  bool StopWanted = false;   // Close was pressed during the run, or the window closed
  bool CloseWanted = false;  // the window is to close once the run has stopped
  // While a preview window converts the program for itself, the controls are locked as
  // during a run, until its conversion ends or the window closes.
  void UnlockAfterPreview();
  std::unique_ptr<QtFrontEnd> PreviewLock;
  QMetaObject::Connection PreviewEnded, PreviewClosed;
};

}  // namespace chordwright::app
