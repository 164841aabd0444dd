#include "app/scale_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QUrl>

#include <utility>

#include "app/command_line.h"
#include "app/error_report.h"
#include "app/file_names.h"
#include "app/form_layout.h"
#include "app/preview_window.h"
#include "app/qt_front_end.h"
#include "run/driver.h"

namespace chordwright::app {
namespace {

// The row of Max Deviation and Reading, under the two other limits, and the row of Arc
// Centres under Reading move the buttons down.
constexpr int kDeviationRow = 27;
constexpr int kCentresRow = 27;
constexpr int kButtonsTop = 162 + kDeviationRow + kCentresRow;
constexpr QSize kClientSize(455, 200 + kDeviationRow + kCentresRow);

// The Arc Centres items, the reading's own way first.
struct ArcCentresItem {
  ArcCentreStart Centres;
  const char* Text;
};
constexpr ArcCentresItem kArcCentresItems[] = {{ArcCentreStart::FromReading, "Reading's default"},
                                               {ArcCentreStart::Absolute, "Absolute"},
                                               {ArcCentreStart::Incremental, "Incremental"}};

template <typename Control>
Control* MakeControl(QWidget* form, const char* name, const char* text, QRect rect) {
  auto* control = new Control(QString::fromUtf8(text), form);
  control->setObjectName(QLatin1String(name));
  control->setGeometry(rect);
  return control;
}

QLineEdit* MakeEdit(QWidget* form, const char* name, QRect rect, const char* hint = nullptr) {
  auto* edit = MakeControl<QLineEdit>(form, name, "", rect);
  if (hint) edit->setToolTip(QString::fromUtf8(hint));
  return edit;
}

QLabel* MakeLabel(QWidget* form, const char* name, const char* text, QRect rect) {
  auto* label = MakeControl<QLabel>(form, name, text, rect);
  PlaceLabel(*label, rect);
  return label;
}

// Right-aligned, fixed width; a wider font lets it grow to the left up to `leftLimit`.
QLabel* MakeRightLabel(QWidget* form, const char* name, const char* text, QRect rect, int leftLimit,
                       bool wrap) {
  auto* label = MakeControl<QLabel>(form, name, text, rect);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setWordWrap(wrap);
  PlaceLabel(*label, rect, leftLimit);
  return label;
}

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

// For a limit refused as no number that holds a comma: the separator to use, as the
// command line says it.
QString DecimalCommaHint(const ConversionRequest& request) {
  const std::optional<RefusedRequest> refused = CheckRequest(request);
  if (!refused || refused->Check != RequestCheck::LimitTexts) return {};
  if (!RefusedForDecimalComma(request.Settings, refused->Message)) return {};
  return QStringLiteral("Please use '.' as the decimal separator.");
}

// The first local file (not a folder) among dropped URLs; empty when there is none.
QString DroppedFile(const QMimeData* data) {
  if (!data || !data->hasUrls()) return {};
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    const QString path = url.toLocalFile();
    if (!QFileInfo(path).isDir()) return path;
  }
  return {};
}

}  // namespace

QString AboutText() {
  return QStringLiteral(
             "Chordwright %1\n\n"
             "Converts the arcs of G-code programs into short straight lines.\n\n"
             "Released under the MIT licence: you may use, copy, modify and distribute it "
             "freely; it comes without warranty of any kind.")
      .arg(QLatin1String(ProgramVersion()));
}

TScaleForm::TScaleForm(WindowSeams seams, SettingsFile settingsFile, QWidget* parent)
    : QWidget(parent), Seams(std::move(seams)), Settings(std::move(settingsFile)) {
  SetUpWindow();
  CreateControls();
  CreateDialogs();
  SetTabOrder();
  ConnectHandlers();
  setAcceptDrops(true);
  FormCreate();
}

TScaleForm::~TScaleForm() {
  // Preview windows are closed with the form after its controls: they unlock nothing then.
  disconnect(PreviewEnded);
  disconnect(PreviewClosed);
  try {
    FormDestroy();
  } catch (const std::exception& error) {
    ShowErrorReport(Seams, nullptr, error.what());
  }
}

void TScaleForm::SetUpWindow() {
  setObjectName(QStringLiteral("ScaleForm"));
  setWindowTitle(QLatin1String(kApplicationTitle));
  // A system menu, a minimise box and a close box; no maximise box, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setFixedSize(kClientSize);
  setFont(FormFont(QApplication::font(this)));
}

// Positions in pixels within the client area, as at 96 DPI.
void TScaleForm::CreateControls() {
  Label1 = MakeLabel(this, "Label1", "Original G Code File", {13, 13, 93, 13});
  Edit1 = MakeEdit(this, "Edit1", {13, 33, 348, 21});
  OriginalGCodeButton =
      MakeControl<QPushButton>(this, "OriginalGCodeButton", "Browse", {381, 33, 65, 20});
  Label2 = MakeLabel(this, "Label2", "New G Code File", {13, 59, 80, 13});
  Edit2 = MakeEdit(this, "Edit2", {13, 78, 348, 21});
  NewGCodeButton = MakeControl<QPushButton>(this, "NewGCodeButton", "Browse", {381, 78, 65, 20});
  Label3 = MakeLabel(this, "Label3", "", {13, 111, 0, 13});
  Label4 = MakeRightLabel(this, "Label4", "Max Segment Length (mm)", {8, 124, 105, 26}, 4, true);
  Edit3 =
      MakeEdit(this, "Edit3", {120, 128, 121, 21}, "Maximum length of a segment simulating an arc");
  Label5 = MakeRightLabel(this, "Label5", "Max Arc Angle (degrees)", {255, 124, 69, 26}, 247, true);
  Edit4 = MakeEdit(this, "Edit4", {328, 128, 121, 21},
                   "Maximum angle subtended by a segment around the arc centre (degrees)");
  ConvertButton =
      MakeControl<QPushButton>(this, "ConvertButton", "Convert", {21, kButtonsTop, 72, 27});
  ConvertButton->setDefault(true);  // Enter converts (keyPressEvent)
  CloseButton =
      MakeControl<QPushButton>(this, "CloseButton", "Close", {119, kButtonsTop, 65, 27});
  HelpButton =
      MakeControl<QPushButton>(this, "HelpButton", "Help", {374, kButtonsTop, 72, 27});
  // The second row of the form: Max Deviation under Max Segment Length, Reading under Max
  // Arc Angle.
  Label7 = MakeRightLabel(this, "Label7", "Max Deviation (mm)", {8, 159, 105, 13}, 4, false);
  Edit5 = MakeEdit(this, "Edit5", {120, 155, 121, 21},
                   "Largest distance between a segment and its arc (mm); empty for no limit");
  Label6 = MakeRightLabel(this, "Label6", "Reading", {255, 159, 69, 13}, 247, false);
  ReadingBox = new QComboBox(this);
  ReadingBox->setObjectName(QStringLiteral("ReadingBox"));
  // One item a reading, named as Data.ini names it; the item's data is its ReadingMode.
  for (const ReadingRules& reading : kReadings)
    ReadingBox->addItem(QString::fromStdString(ReadingText(reading.Mode, NameForm::SettingsFile)),
                        static_cast<int>(reading.Mode));
  ReadingBox->setGeometry(328, 155, 121, 21);
  // The third row: Arc Centres under Reading, the choice its remedies name.
  Label8 = MakeRightLabel(this, "Label8", "Arc Centres", {255, 186, 69, 13}, 247, false);
  ArcCentresBox = new QComboBox(this);
  ArcCentresBox->setObjectName(QStringLiteral("ArcCentresBox"));
  ArcCentresBox->setToolTip(QStringLiteral("How I, J and K are read until G90.1 or G91.1"));
  for (const ArcCentresItem& item : kArcCentresItems)
    ArcCentresBox->addItem(QString::fromLatin1(item.Text), static_cast<int>(item.Centres));
  ArcCentresBox->setGeometry(328, 182, 121, 21);
  // On the buttons' row, before Help as Close stands after Convert.
  PreviewButton =
      MakeControl<QPushButton>(this, "PreviewButton", "Preview", {276, kButtonsTop, 72, 27});
}

void TScaleForm::CreateDialogs() {
  OpenDialog1 = {FileDialogSettings::Kind::Open,
                 QStringLiteral("G Code File to Scale"),
                 kFileDialogFilters,
                 QStringLiteral("nc"),
                 QDir::homePath(),
                 /*MustExist=*/true,
                 /*PromptOverwrite=*/false};
  SaveDialog1 = {FileDialogSettings::Kind::Save,
                 QStringLiteral("G Code Output Filename"),
                 kFileDialogFilters,
                 QStringLiteral("nc"),
                 QString(),
                 /*MustExist=*/false,
                 /*PromptOverwrite=*/false};
}

void TScaleForm::SetTabOrder() {
  QWidget* const order[] = {Edit1,          Edit2,      ConvertButton, OriginalGCodeButton,
                            NewGCodeButton, HelpButton, CloseButton,   Edit3,
                            Edit4,          Edit5,      ReadingBox,    ArcCentresBox, PreviewButton};
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
  order[0]->setFocus();  // the first in the tab order has the focus at start
}

void TScaleForm::ConnectHandlers() {
  // Like any event handler's, an error escaping a click goes to the default error report.
  const auto connectClick = [this](QPushButton* button, void (TScaleForm::*handler)()) {
    connect(button, &QPushButton::clicked, this, [this, handler] {
      try {
        (this->*handler)();
      } catch (const std::exception& error) {
        ReportError(error);
      }
    });
  };
  connectClick(OriginalGCodeButton, &TScaleForm::OriginalGCodeButtonClick);
  connectClick(NewGCodeButton, &TScaleForm::NewGCodeButtonClick);
  connectClick(ConvertButton, &TScaleForm::ConvertButtonClick);
  connectClick(HelpButton, &TScaleForm::HelpButtonClick);
  connectClick(CloseButton, &TScaleForm::CloseButtonClick);
  connectClick(PreviewButton, &TScaleForm::PreviewButtonClick);
  connect(Edit1, &QLineEdit::textEdited, this, &TScaleForm::Edit1Edit);
}

void TScaleForm::ReportError(const std::exception& error) {
  ShowErrorReport(Seams, this, error.what());
}

void TScaleForm::CentreOnScreen() {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

std::vector<QWidget*> TScaleForm::LockedControls() const {
  return {ConvertButton,  OriginalGCodeButton,
          NewGCodeButton, HelpButton,
          PreviewButton,  Edit1,
          Edit2,          Edit3,
          Edit4,          Edit5,
          ReadingBox,     ArcCentresBox};
}

ReadingMode TScaleForm::SelectedReading() const {
  return static_cast<ReadingMode>(ReadingBox->currentData().toInt());
}

ArcCentreStart TScaleForm::SelectedArcCentres() const {
  return static_cast<ArcCentreStart>(ArcCentresBox->currentData().toInt());
}

void TScaleForm::FormCreate() {
  const WindowSettings settings = Settings.Read();
  Edit3->setText(settings.MaxSegmentLengthText);
  Edit4->setText(settings.MaxAngleText);
  Edit5->setText(settings.MaxDeviationText);
  Attribution = settings.Attribution;
  ReadingBox->setCurrentIndex(ReadingBox->findData(static_cast<int>(settings.Reading)));
  ArcCentresBox->setCurrentIndex(ArcCentresBox->findData(static_cast<int>(settings.ArcCentres)));
  LastFolder = settings.LastFolder;
}

// The folder of the input named now, else of the last one chosen, else the home folder.
QString TScaleForm::OpenDialogFolder() const {
  if (const QString folder = FolderPartOf(Edit1->text()); IsFolder(folder)) return folder;
  if (IsFolder(LastFolder)) return LastFolder;
  return QDir::homePath();
}

void TScaleForm::OriginalGCodeButtonClick() {
  OpenDialog1.InitialFolder = OpenDialogFolder();
  const std::optional<QString> chosen = Seams.ChooseFile(this, OpenDialog1);
  if (!chosen) return;
  UseInputFile(*chosen);
}

// The status of an earlier run says nothing of a new input.
void TScaleForm::ClearStatus() { ShowStatusText(*Label3, QString()); }

void TScaleForm::UseInputFile(const QString& path) {
  ClearStatus();
  Edit1->setText(path);
  OpenDialog1.InitialFolder = FolderPartOf(path);
  UseDerivedName(DerivedOutputName(path));
  SaveDialog1.InitialFolder = OpenDialog1.InitialFolder;
  LastFolder = OpenDialog1.InitialFolder;
}

// A name typed in the input box fills in the output box, unless the user has put a name
// of their own there.
void TScaleForm::Edit1Edit(const QString& text) {
  ClearStatus();
  if (!Edit2->text().isEmpty() && Edit2->text() != DerivedName) return;
  UseDerivedName(text.isEmpty() ? QString() : DerivedOutputName(text));
}

// The output named after the input; a name typed in the Save dialog without an extension
// gets the input's, as the derived name has it.
void TScaleForm::UseDerivedName(const QString& name) {
  DerivedName = name;
  Edit2->setText(name);
  SaveDialog1.DefaultSuffix = name.isEmpty() ? QStringLiteral("nc") : QFileInfo(name).suffix();
}

// The dialog proposes the output named now, in its folder when that exists.
void TScaleForm::NewGCodeButtonClick() {
  const QString named = Edit2->text();
  SaveDialog1.InitialName = named.isEmpty() ? QString() : QFileInfo(named).fileName();
  if (const QString folder = FolderPartOf(named); IsFolder(folder)) SaveDialog1.InitialFolder = folder;
  const std::optional<QString> chosen = Seams.ChooseFile(this, SaveDialog1);
  if (!chosen) return;
  Edit2->setText(*chosen);
  SaveDialog1.InitialFolder = FolderPartOf(*chosen);
}

// The files and settings as the controls show them, for a run or a preview.
ConversionRequest TScaleForm::RequestFromControls() const {
  ConversionRequest request;
  request.InputPath = Edit1->text().toStdString();
  request.OutputPath = Edit2->text().toStdString();
  request.Settings.MaxSegmentLengthText = Edit3->text().toStdString();
  request.Settings.MaxAngleText = Edit4->text().toStdString();
  request.Settings.MaxDeviationText = Edit5->text().toStdString();
  request.Settings.Attribution = Attribution;
  request.Settings.Reading = SelectedReading();
  request.Settings.ArcCentres = SelectedArcCentres();
  return request;
}

// An output that exists already is replaced only when the user says so, and then only when
// the run succeeds; the other checks are the run's own.
bool TScaleForm::ReplaceAgreed(ConversionRequest& request) {
  const std::optional<RefusedRequest> refused = CheckRequest(request);
  if (!refused || refused->Check != RequestCheck::OutputFree) return true;
  const Message question{MessageIcon::Question, QStringLiteral("Replace file?"),
                         ReplaceQuestionText(QString::fromStdString(request.OutputPath)), QString()};
  if (!Seams.Ask || !Seams.Ask(this, question)) return false;
  request.ReplaceOutput = true;
  return true;
}

void TScaleForm::ConvertButtonClick() {
  ConversionRequest request = RequestFromControls();
  if (!ReplaceAgreed(request)) return;
  {
    const QScopedValueRollback<bool> running(Running, true);
    StopWanted = false;
    CloseWanted = false;
    QtFrontEnd frontEnd(*this, *Label3, LockedControls(), Seams, [this] { return StopWanted; });
    frontEnd.WarningHint = DecimalCommaHint(request);
    frontEnd.StopUnreported = [this] { return CloseWanted; };
    RunConversion(frontEnd, request);  // unlocks the controls however the run ends
    if (!CloseWanted &&
        (!frontEnd.UnknownCodes().empty() || !frontEnd.PassedThrough().empty() || !frontEnd.Notes().empty()))
      Seams.ShowMessage(this, NotesReport(frontEnd.UnknownCodes(), frontEnd.PassedThrough(), frontEnd.Notes()));
  }
  if (CloseWanted) close();
}

void TScaleForm::HelpButtonClick() {
  Message help{MessageIcon::Information, QLatin1String(kHelpCaption), QString::fromUtf8(kHelpText),
               QString()};
  help.ExtraButton = QLatin1String(kAboutButton);
  help.ExtraAction = [this] { AboutClick(); };
  Seams.ShowMessage(this, help);
}

void TScaleForm::AboutClick() {
  Seams.ShowMessage(this, Message{MessageIcon::Information, QLatin1String(kAboutCaption),
                                  AboutText(), QString()});
}

// During a run Close stops it: the run sees the wish at its next progress report and ends
// as an error would, and the window stays open for the next one.
void TScaleForm::CloseButtonClick() {
  if (Running) {
    StopWanted = true;
    return;
  }
  close();
}

// Closing the window during a run asks first; the window closes once the run has stopped.
void TScaleForm::closeEvent(QCloseEvent* event) {
  if (Running) {
    event->ignore();
    if (CloseWanted) return;
    const Message question{MessageIcon::Question, QLatin1String(kApplicationTitle),
                           QLatin1String(kStopAndCloseQuestion), QString()};
    if (Seams.Ask && Seams.Ask(this, question)) {
      StopWanted = true;
      CloseWanted = true;
    }
    return;
  }
  QWidget::closeEvent(event);
}

void TScaleForm::keyPressEvent(QKeyEvent* event) {
  // Keys the focused control leaves unused come here: Enter in a box converts.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    if (ConvertButton->isEnabled()) ConvertButton->click();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TScaleForm::dragEnterEvent(QDragEnterEvent* event) {
  if (!Running && !PreviewLock && !DroppedFile(event->mimeData()).isEmpty())
    event->acceptProposedAction();
}

void TScaleForm::dropEvent(QDropEvent* event) {
  const QString path = DroppedFile(event->mimeData());
  if (Running || PreviewLock || path.isEmpty()) return;
  UseInputFile(path);
  event->acceptProposedAction();
}

// The program in Edit1 converted for the preview alone with the window's settings; nothing
// is written.
void TScaleForm::PreviewButtonClick() {
  const ConversionRequest request = RequestFromControls();
  auto* window = new PreviewWindow(request.InputPath, request.Settings, this);
  PreviewLock = std::make_unique<QtFrontEnd>(*this, *Label3, LockedControls(), Seams, nullptr);
  PreviewLock->SetControlsEnabled(false);
  PreviewEnded =
      connect(window, &PreviewWindow::ConversionEnded, this, &TScaleForm::UnlockAfterPreview);
  PreviewClosed = connect(window, &QObject::destroyed, this, &TScaleForm::UnlockAfterPreview);
  window->show();
}

void TScaleForm::UnlockAfterPreview() {
  disconnect(PreviewEnded);
  disconnect(PreviewClosed);
  if (!PreviewLock) return;
  PreviewLock->SetControlsEnabled(true);
  PreviewLock.reset();
}

void TScaleForm::FormDestroy() {
  WindowSettings settings;
  settings.MaxSegmentLengthText = Edit3->text();
  settings.MaxAngleText = Edit4->text();
  settings.MaxDeviationText = Edit5->text();
  settings.Reading = SelectedReading();
  settings.ArcCentres = SelectedArcCentres();
  const QString inputFolder = FolderPartOf(Edit1->text());
  settings.LastFolder = IsFolder(inputFolder) ? inputFolder : LastFolder;
  // A file the user made read-only is theirs: it stays as it is, and the one message says
  // what was not kept.
  if (Settings.Write(settings) == SettingsSaved::ReadOnly) {
    Message note;
    note.Icon = MessageIcon::Information;
    note.Caption = QLatin1String(kApplicationTitle);
    note.Text = SettingsNotSavedText(Settings.Place());
    Seams.ShowMessage(nullptr, note);
  }
}

}  // namespace chordwright::app
