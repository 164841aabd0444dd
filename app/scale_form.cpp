#include "app/scale_form.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <utility>

#include "app/error_report.h"
#include "app/file_names.h"
#include "app/form_layout.h"
#include "app/preview_window.h"
#include "app/qt_front_end.h"
#include "conversion/driver.h"

namespace chordwright::app {
namespace {

constexpr QSize kClientSize(455, 235);  // 200 high before the Preview button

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
QLabel* MakeRightLabel(QWidget* form, const char* name, const char* text, QRect rect,
                       int leftLimit, bool wrap) {
  auto* label = MakeControl<QLabel>(form, name, text, rect);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  label->setWordWrap(wrap);
  PlaceLabel(*label, rect, leftLimit);
  return label;
}

const QStringList kGCodeFilters = {QStringLiteral("G Code Files (*.nc *.tap *.ncc)"),
                                   QStringLiteral("Text Files (*.txt)"),
                                   QStringLiteral("All Files (*)")};

}  // namespace

TScaleForm::TScaleForm(WindowSeams seams, SettingsFile settingsFile, QWidget* parent)
    : QWidget(parent), Seams(std::move(seams)), Settings(std::move(settingsFile)) {
  SetUpWindow();
  CreateControls();
  CreateDialogs();
  SetTabOrder();
  ConnectHandlers();
  FormCreate();
}

TScaleForm::~TScaleForm() {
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
  OriginalGCodeButton = MakeControl<QPushButton>(this, "OriginalGCodeButton", "Browse", {381, 33, 65, 20});
  Label2 = MakeLabel(this, "Label2", "New G Code File", {13, 59, 80, 13});
  Edit2 = MakeEdit(this, "Edit2", {13, 78, 348, 21});
  NewGCodeButton = MakeControl<QPushButton>(this, "NewGCodeButton", "Browse", {381, 78, 65, 20});
  Label3 = MakeLabel(this, "Label3", "", {13, 111, 0, 13});
  Label4 = MakeRightLabel(this, "Label4", "Max Segment Length", {8, 132, 105, 13}, 4, false);
  Edit3 = MakeEdit(this, "Edit3", {120, 128, 121, 21},
                   "Maximum length of a segment simulating an arc");
  Label5 = MakeRightLabel(this, "Label5", "Max Arc Angle (Degrees)", {255, 124, 69, 26}, 247, true);
  Edit4 = MakeEdit(this, "Edit4", {328, 128, 121, 21},
                   "Maximum angle subtended by a segment around the arc centre (degrees)");
  ConvertButton = MakeControl<QPushButton>(this, "ConvertButton", "Convert", {21, 162, 72, 27});
  CloseButton = MakeControl<QPushButton>(this, "CloseButton", "Close", {119, 162, 65, 27});
  HelpButton = MakeControl<QPushButton>(this, "HelpButton", "Help", {374, 162, 72, 27});
  // In the room between Close and Help.
  Label6 = MakeRightLabel(this, "Label6", "Reading", {192, 169, 48, 13}, 188, false);
  ReadingBox = new QComboBox(this);
  ReadingBox->setObjectName(QStringLiteral("ReadingBox"));
  ReadingBox->addItems({QStringLiteral("Legacy"), QStringLiteral("Standard")});
  ReadingBox->setGeometry(246, 165, 116, 21);
  PreviewButton = MakeControl<QPushButton>(this, "PreviewButton", "Preview", {374, 197, 72, 27});
}

void TScaleForm::CreateDialogs() {
  OpenDialog1 = {FileDialogSettings::Kind::Open, QStringLiteral("G Code File to Scale"),
                 kGCodeFilters, QStringLiteral("nc"), QDir::homePath(),
                 /*MustExist=*/true, /*PromptOverwrite=*/false};
  SaveDialog1 = {FileDialogSettings::Kind::Save, QStringLiteral("G Code Output Filename"),
                 kGCodeFilters, QStringLiteral("nc"), QString(),
                 /*MustExist=*/false, /*PromptOverwrite=*/false};
}

void TScaleForm::SetTabOrder() {
  QWidget* const order[] = {Edit1, Edit2, ConvertButton, OriginalGCodeButton, NewGCodeButton,
                            HelpButton, CloseButton, Edit3, Edit4, ReadingBox, PreviewButton};
  for (std::size_t i = 1; i < std::size(order); ++i)
    setTabOrder(order[i - 1], order[i]);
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
  return {ConvertButton, OriginalGCodeButton, NewGCodeButton, HelpButton, CloseButton,
          Edit1,         Edit2,               Edit3,          Edit4,      ReadingBox};
}

ReadingMode TScaleForm::SelectedReading() const {
  return ReadingBox->currentIndex() == 1 ? ReadingMode::Standard : ReadingMode::Legacy;
}

void TScaleForm::FormCreate() {
  const WindowSettings settings = Settings.Read();
  Edit3->setText(settings.MaxSegmentLengthText);
  Edit4->setText(settings.MaxAngleText);
  Attribution = settings.Attribution;
  ReadingBox->setCurrentIndex(settings.Reading == ReadingMode::Standard ? 1 : 0);
  ArcCentres = settings.ArcCentres;
}

void TScaleForm::OriginalGCodeButtonClick() {
  const std::optional<QString> chosen = Seams.ChooseFile(this, OpenDialog1);
  if (!chosen) return;
  Edit1->setText(*chosen);
  OpenDialog1.InitialFolder = FolderPartOf(*chosen);
  Edit2->setText(DerivedOutputName(*chosen));
  SaveDialog1.InitialFolder = OpenDialog1.InitialFolder;
}

void TScaleForm::NewGCodeButtonClick() {
  const std::optional<QString> chosen = Seams.ChooseFile(this, SaveDialog1);
  if (!chosen) return;
  Edit2->setText(*chosen);
  SaveDialog1.InitialFolder = FolderPartOf(*chosen);
}

void TScaleForm::ConvertButtonClick() {
  ConversionRequest request;
  request.InputPath = Edit1->text().toStdString();
  request.OutputPath = Edit2->text().toStdString();
  request.Settings.MaxSegmentLengthText = Edit3->text().toStdString();
  request.Settings.MaxAngleText = Edit4->text().toStdString();
  request.Settings.Attribution = Attribution;
  request.Settings.Reading = SelectedReading();
  request.Settings.ArcCentres = ArcCentres;
  QtFrontEnd frontEnd(*this, *Label3, LockedControls(), Seams);
  RunConversion(frontEnd, request);  // unlocks the controls however the run ends
}

void TScaleForm::HelpButtonClick() {
  Seams.ShowMessage(this, Message{MessageIcon::Information, QLatin1String(kHelpCaption),
                                  QLatin1String(kHelpText), QString()});
}

void TScaleForm::CloseButtonClick() { close(); }

// The program in Edit1 converted for the preview alone with the window's settings; nothing
// is written.
void TScaleForm::PreviewButtonClick() {
  ConversionSettings settings;
  settings.MaxSegmentLengthText = Edit3->text().toStdString();
  settings.MaxAngleText = Edit4->text().toStdString();
  settings.Attribution = Attribution;
  settings.Reading = SelectedReading();
  settings.ArcCentres = ArcCentres;
  auto* window = new PreviewWindow(Edit1->text().toStdString(), settings, this);
  window->show();
}

void TScaleForm::FormDestroy() {
  WindowSettings settings;
  settings.MaxSegmentLengthText = Edit3->text();
  settings.MaxAngleText = Edit4->text();
  settings.Reading = SelectedReading();
  Settings.Write(settings);
}

}  // namespace chordwright::app
