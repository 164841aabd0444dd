#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTextDocument>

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
  }
  return QMessageBox::NoIcon;
}

void ShowMessageBox(QWidget* parent, const Message& message) {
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

}  // namespace

WindowSeams DesktopSeams() {
  return WindowSeams{ChooseFileWithDialog, ShowMessageBox, OpenInTextEditor};
}

}  // namespace chordwright::app
