// Which program opens a converted file for reading: the text/plain handler's, started
// with the file as one argument.
#include <gtest/gtest.h>

#include "app/text_editor.h"

namespace chordwright::app::testing {
namespace {

// The desktop entry and the programs are looked up through two functions passed in, so the test
// starts nothing and needs neither on the machine.
TEST(TextEditor, LaunchesTheTextPlainHandlerWithThePathAsOneArgument) {
  // A shell would split this name at its spaces and expand $(x); both expected argument lists hold
  // it whole, as their last item.
  const QString path = QStringLiteral("/jobs/part; rm -rf ~ $(x) Chordwright.nc");
  const QString entry = QStringLiteral("/usr/share/applications/org.gnome.TextEditor.desktop");
  const struct {
    const char* Name;
    QString DesktopId;
    bool EntryFound;
    QStringList Programs;  // those on PATH
    std::optional<LaunchCommand> Expected;
  } cases[] = {
      {"gio with the entry's file", "org.gnome.TextEditor.desktop", true, {"gio", "gtk-launch"},
       LaunchCommand{"/usr/bin/gio", {"launch", entry, path}}},
      {"gtk-launch with the id when gio is missing", "org.gnome.TextEditor.desktop", true, {"gtk-launch"},
       LaunchCommand{"/usr/bin/gtk-launch", {"org.gnome.TextEditor.desktop", path}}},
      {"neither program", "org.gnome.TextEditor.desktop", true, {}, std::nullopt},
      {"an entry not found", "org.gnome.TextEditor.desktop", false, {"gio", "gtk-launch"}, std::nullopt},
      {"no handler", "", true, {"gio"}, std::nullopt},
      {"not a desktop id", "gedit", true, {"gio"}, std::nullopt},
      {"a path for an id", "../../bin/sh.desktop", true, {"gio"}, std::nullopt},
      {"an id like an option", "--x.desktop", true, {"gtk-launch"}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // An empty string means the entry was not found. If the lookup is called, it must get the
    // handler's id unaltered.
    const auto locate = [&](const QString& id) {
      EXPECT_EQ(id, c.DesktopId);
      return c.EntryFound ? entry : QString();
    };
    // With gio left out of the row's list, the result has to be /usr/bin/gtk-launch, given the id
    // instead of the entry's file.
    const auto find = [&](const QString& program) {
      return c.Programs.contains(program) ? "/usr/bin/" + program : QString();
    };
    const std::optional<LaunchCommand> command = TextEditorCommand(c.DesktopId, path, locate, find);
    // A mismatch ends the test here, so an empty c.Expected is not read below.
    ASSERT_EQ(command.has_value(), c.Expected.has_value());
    if (command) {
      EXPECT_EQ(command->Program, c.Expected->Program);
      EXPECT_EQ(command->Arguments, c.Expected->Arguments);
    }
  }
}

}  // namespace
}  // namespace chordwright::app::testing
