/*
 * Puts Qt's dialogs behind the function slots of WindowSeams: a file chooser, a message and a
 * yes-or-no question, each of which blocks in exec until the user is done. The message and the
 * question share MessageBoxFor, so they get the same icon mapping, plain-text handling and minimum
 * width. A message marked Scrolls goes to ScrollingMessageBox instead. The two builders only
 * construct a box; running it is left to the caller.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QSpacerItem>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QVBoxLayout>

#include "app/seams.h"
#include "app/text_editor.h"

namespace chordwright::app {
namespace {

std::optional<QString> ChooseFileWithDialog(QWidget* parent, const FileDialogSettings& settings) {
  QFileDialog dialog(parent, settings.Title, settings.InitialFolder);
  const bool open = settings.Mode == FileDialogSettings::Kind::Open;
  dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setFileMode(settings.MustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // Qt's option is the negative of the setting, hence the inversion.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.PromptOverwrite);
  dialog.setNameFilters(settings.Filters);
  if (!settings.Filters.isEmpty()) dialog.selectNameFilter(settings.Filters.first());
  dialog.setDefaultSuffix(settings.DefaultSuffix);
  if (!settings.InitialName.isEmpty()) dialog.selectFile(settings.InitialName);
  // Cancelling gives nullopt. The test for an empty list keeps first() from being called on one.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().first();
}

QMessageBox::Icon BoxIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
  }
  // Reached only by a value outside the four enumerators.
  return QMessageBox::NoIcon;
}

void ShowMessageBox(QWidget* parent, const Message& message) {
  if (message.Scrolls) {
    // The temporary pointer lives until the end of the statement, so the dialog outlasts its exec.
    // This branch reads only the caption and the text: icon, details and extra button play no part
    // in a scrolling box.
    ScrollingMessageBox(parent, message)->exec();
    return;
  }
  const std::unique_ptr<QMessageBox> box = MessageBoxFor(parent, message, QMessageBox::Ok);
  // The box owns the added button; the pointer is kept only to recognise it after exec.
  const QAbstractButton* extra =
      message.ExtraButton.isEmpty() ? nullptr : box->addButton(message.ExtraButton, QMessageBox::ActionRole);
  // Enter presses OK even when there is an extra button.
  box->setDefaultButton(QMessageBox::Ok);
  box->exec();
  // The action runs after exec has returned, so whatever it opens does not appear on top of a box
  // still waiting for an answer.
  if (extra && box->clickedButton() == extra && message.ExtraAction) message.ExtraAction();
}

bool AskWithMessageBox(QWidget* parent, const Message& message) {
  const std::unique_ptr<QMessageBox> box = MessageBoxFor(parent, message, QMessageBox::Yes | QMessageBox::No);
  box->setDefaultButton(QMessageBox::No);
  // Escape and the close button count as No, so true comes back only for an explicit Yes.
  box->setEscapeButton(QMessageBox::No);
  return box->exec() == QMessageBox::Yes;
}

}  // namespace

int WidthForCaption(const QString& caption, const QFont& font) {
  // A title bar's font is often bold and larger than the box's: a quarter more, and room
  // for the window's icon and its close button on either side.
  constexpr int kTitleBarButtons = 120;
  QFont title = font;
  title.setBold(true);
  // Multiplying before dividing keeps the rounding to under a pixel: a caption 200 pixels wide
  // gives 200 * 5 / 4 + 120 = 370.
  return QFontMetrics(title).horizontalAdvance(caption) * 5 / 4 + kTitleBarButtons;
}

// `buttons` is a set of QMessageBox::StandardButton flags passed as an int. The default button is
// the caller's to set. The spacer added below belongs to the grid once it is in it, and is left
// out if the box's layout is not a grid.
std::unique_ptr<QMessageBox> MessageBoxFor(QWidget* parent, const Message& message, int buttons) {
  auto box = std::make_unique<QMessageBox>(BoxIcon(message.Icon), message.Caption, message.Text,
                                           QMessageBox::StandardButtons(buttons), parent);
  // Left to itself Qt guesses the format, and a text that looks like HTML would be rendered as
  // markup.
  box->setTextFormat(Qt::PlainText);
  if (!message.Details.isEmpty())
    box->setInformativeText(Qt::convertFromPlainText(message.Details));  // never read as markup
  // A short text would make the box too narrow for its caption, which the title bar then
  // cuts ("Chord...ogram"): a spacer across the box's grid keeps it wide enough.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout()))
    grid->addItem(new QSpacerItem(WidthForCaption(message.Caption, box->font()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
  return box;
}

std::unique_ptr<QDialog> ScrollingMessageBox(QWidget* parent, const Message& message) {
  auto box = std::make_unique<QDialog>(parent);
  box->setObjectName(QStringLiteral("ScrollingMessageBox"));
  box->setWindowTitle(message.Caption);
  // The child widgets are plain pointers because the dialog, as their parent, deletes them.
  auto* text = new QPlainTextEdit(box.get());
  text->setObjectName(QStringLiteral("Text"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::WidgetWidth);  // a long line wraps at the box's edge
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setPlainText(message.Text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("CopyButton"));
  // A focused auto-default button takes over Enter in a dialog; switching that off leaves Enter
  // with OK.
  copy->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  // The lambda keeps its own copy of the text, since `message` is a reference that may be gone by
  // the time Copy is clicked.
  QObject::connect(copy, &QPushButton::clicked, box.get(),
                   [all = message.Text] { QApplication::clipboard()->setText(all); });
  // A button with ActionRole does not emit accepted, so Copy leaves the box open and OK closes it.
  QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
  auto* layout = new QVBoxLayout(box.get());
  layout->addWidget(text);
  layout->addWidget(buttons);
  box->resize(640, 360);
  return box;
}

WindowSeams DesktopSeams() {
  // The functions are given by position, so their order must follow that of WindowSeams.
  return WindowSeams{ChooseFileWithDialog, ShowMessageBox, OpenInTextEditor, AskWithMessageBox};
}

}  // namespace chordwright::app
