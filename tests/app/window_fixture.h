// What the window tests share: recorders in place of the dialogs, message boxes and file
// opener, and a scratch folder standing for the executable's folder and the user's
// configuration folder.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWindow>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "app/scale_form.h"
#include "app/seams.h"
#include "app/settings_file.h"

namespace chordwright::app::testing {

inline bool AllEnabled(const std::vector<QWidget*>& controls) {
  for (const QWidget* control : controls)
    if (!control->isEnabled()) return false;
  return true;
}

inline bool AllDisabled(const std::vector<QWidget*>& controls) {
  for (const QWidget* control : controls)
    if (control->isEnabled()) return false;
  return true;
}

// Shows the window and waits until it can be painted.
inline void ShowExposed(QWidget& window) {
  window.show();
  QDeadlineTimer deadline(5000);
  while (!(window.windowHandle() && window.windowHandle()->isExposed()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(window.windowHandle()->isExposed());
}

// The status as the run set it: the label's text, or its tooltip when the text is cut.
inline QString FullStatus(const TScaleForm& form) {
  return form.Label3->toolTip().isEmpty() ? form.Label3->text() : form.Label3->toolTip();
}

struct SeamRecorder {
  std::deque<std::optional<QString>> Answers;  // the user's choices, in turn; empty: cancel
  std::vector<FileDialogSettings> Dialogs;     // as each was shown
  std::vector<Message> Messages;
  std::vector<bool> ControlsEnabledAtMessage;
  std::vector<QString> Opened;
  std::vector<QWidget*> WatchedControls;
  std::deque<bool> Replies;        // Yes (true) or No to each question, in turn; empty: No
  std::vector<Message> Questions;  // as each was asked

  WindowSeams Seams() {
    return WindowSeams{
        [this](QWidget*, const FileDialogSettings& dialog) -> std::optional<QString> {
          Dialogs.push_back(dialog);
          if (Answers.empty()) return std::nullopt;
          // Taken apart, as GCC 12 warns of a copied optional<QString> in some builds.
          const bool chosen = Answers.front().has_value();
          const QString answer = Answers.front().value_or(QString());
          Answers.pop_front();
          if (!chosen) return std::nullopt;
          return answer;
        },
        [this](QWidget*, const Message& message) {
          Messages.push_back(message);
          ControlsEnabledAtMessage.push_back(AllEnabled(WatchedControls));
        },
        [this](const QString& path) { Opened.push_back(path); },
        [this](QWidget*, const Message& question) {
          Questions.push_back(question);
          if (Replies.empty()) return false;
          const bool yes = Replies.front();
          Replies.pop_front();
          return yes;
        }};
  }
};

inline void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  file.write(bytes);
}

inline QByteArray ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(Scratch.isValid());
    QDir(Scratch.path()).mkpath(QStringLiteral("bin"));
  }

  QString Path(const QString& relative) const { return Scratch.filePath(relative); }
  QString BesideExecutable() const { return Path(QStringLiteral("bin/Data.ini")); }
  QString UserFile() const { return Path(QStringLiteral("config/chordwright/Data.ini")); }

  // The window as the program makes it, with recorders for seams.
  std::unique_ptr<TScaleForm> MakeForm() {
    auto form = std::make_unique<TScaleForm>(Recorder.Seams(),
                                             SettingsFile(BesideExecutable(), UserFile()));
    Recorder.WatchedControls = form->LockedControls();
    return form;
  }

  QTemporaryDir Scratch;
  SeamRecorder Recorder;
};


// A shown window with an input and an output name in a scratch folder, converted by its
// Convert button.
class ConvertingWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Form = MakeForm();
    // The programs of these tests give their arc centres as positions: the legacy reading.
    Form->ReadingBox->setCurrentIndex(0);
    ShowExposed(*Form);
    Input = Path(QStringLiteral("part.nc"));
    Output = Path(QStringLiteral("part Chordwright.nc"));
  }

  void Convert(const QString& input, const QString& output) {
    Form->Edit1->setText(input);
    Form->Edit2->setText(output);
    Form->ConvertButton->click();
  }

  std::unique_ptr<TScaleForm> Form;
  QString Input, Output;
};

}  // namespace chordwright::app::testing
