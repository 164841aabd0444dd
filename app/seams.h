// Everything the window asks of the desktop that would block or leave the program: the
// file dialogs, the message boxes and opening a file in the text editor. The
// window reaches them only through WindowSeams, so tests put recorders in their place.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QFont;
class QMessageBox;
class QWidget;

namespace chordwright::app {

// One file dialog as data: the window keeps two (OpenDialog1, SaveDialog1) and changes
// their initial folders as the user browses.
struct FileDialogSettings {
  enum class Kind { Open, Save };
  Kind Mode = Kind::Open;
  QString Title;
  QStringList Filters;    // Qt's form, the first selected at first
  QString DefaultSuffix;  // added to a name typed without one
  QString InitialFolder;  // empty: the platform's choice
  bool MustExist = false;
  bool PromptOverwrite = false;
  QString InitialName = {};  // the file name proposed at first (Save); empty for none
};

enum class MessageIcon { Information, Warning, Critical, Question };

struct Message {
  MessageIcon Icon = MessageIcon::Information;
  QString Caption;
  QString Text;
  QString Details;  // a second, smaller paragraph; empty for none
  // A second button beside OK, and what it does once the box has closed; none when empty.
  QString ExtraButton = {};
  std::function<void()> ExtraAction = {};
  // Shown whole in a box that scrolls, with a Copy button: for a text of any length.
  bool Scrolls = false;
};

struct WindowSeams {
  // Modal; the chosen file's full name, or nothing when the user cancels.
  std::function<std::optional<QString>(QWidget* parent, const FileDialogSettings&)> ChooseFile;
  // Modal, with an OK button.
  std::function<void(QWidget* parent, const Message&)> ShowMessage;
  // Opens a converted program for the user to read; the outcome is ignored.
  std::function<void(const QString& path)> OpenFile;
  // Modal, with Yes and No buttons (No the default): true for Yes. None:
  // every question is answered No.
  std::function<bool(QWidget* parent, const Message&)> Ask;
};

// The desktop's own: QFileDialog, QMessageBox and the desktop's text editor.
WindowSeams DesktopSeams();

// The box of a Message that scrolls, not yet shown: the caption, the text whole in a
// read-only box that wraps long lines and scrolls, a Copy button that puts the text on the
// clipboard, and OK.
std::unique_ptr<QDialog> ScrollingMessageBox(QWidget* parent, const Message& message);

// The box of any other Message, not yet shown: its buttons are `buttons` (QMessageBox's
// StandardButtons), and it is wide enough for the whole caption in its title bar.
std::unique_ptr<QMessageBox> MessageBoxFor(QWidget* parent, const Message& message, int buttons);

// The narrowest a box may be to show `caption` whole in a title bar drawn in `font`, with
// room for the bar's icon and buttons.
int WidthForCaption(const QString& caption, const QFont& font);

}  // namespace chordwright::app
