#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDatabase>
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
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !settings.PromptOverwrite);
  dialog.setNameFilters(settings.Filters);
  if (!settings.Filters.isEmpty()) dialog.selectNameFilter(settings.Filters.first());
  dialog.setDefaultSuffix(settings.DefaultSuffix);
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
  return QMessageBox::NoIcon;
}

void ShowMessageBox(QWidget* parent, const Message& message) {
  if (message.Scrolls) {
    ScrollingMessageBox(parent, message)->exec();
    return;
  }
  QMessageBox box(BoxIcon(message.Icon), message.Caption, message.Text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  if (!message.Details.isEmpty())
    box.setInformativeText(Qt::convertFromPlainText(message.Details));  // never read as markup
  const QAbstractButton* extra =
      message.ExtraButton.isEmpty() ? nullptr : box.addButton(message.ExtraButton, QMessageBox::ActionRole);
  box.setDefaultButton(QMessageBox::Ok);
  box.exec();
  if (extra && box.clickedButton() == extra && message.ExtraAction) message.ExtraAction();
}

bool AskWithMessageBox(QWidget* parent, const Message& message) {
  QMessageBox box(BoxIcon(message.Icon), message.Caption, message.Text,
                  QMessageBox::Yes | QMessageBox::No, parent);
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::No);
  box.setEscapeButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

}  // namespace

std::unique_ptr<QDialog> ScrollingMessageBox(QWidget* parent, const Message& message) {
  auto box = std::make_unique<QDialog>(parent);
  box->setObjectName(QStringLiteral("ScrollingMessageBox"));
  box->setWindowTitle(message.Caption);
  auto* text = new QPlainTextEdit(box.get());
  text->setObjectName(QStringLiteral("Text"));
  text->setReadOnly(true);
  text->setLineWrapMode(QPlainTextEdit::NoWrap);  // each line whole, the box scrolls sideways
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  text->setPlainText(message.Text);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, box.get());
  QPushButton* copy = buttons->addButton(QStringLiteral("Copy"), QDialogButtonBox::ActionRole);
  copy->setObjectName(QStringLiteral("CopyButton"));
  copy->setAutoDefault(false);
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(copy, &QPushButton::clicked, box.get(),
                   [all = message.Text] { QApplication::clipboard()->setText(all); });
  QObject::connect(buttons, &QDialogButtonBox::accepted, box.get(), &QDialog::accept);
  auto* layout = new QVBoxLayout(box.get());
  layout->addWidget(text);
  layout->addWidget(buttons);
  box->resize(640, 360);
  return box;
}

WindowSeams DesktopSeams() {
  return WindowSeams{ChooseFileWithDialog, ShowMessageBox, OpenInTextEditor, AskWithMessageBox};
}

}  // namespace chordwright::app
