// The application's default error report: a message box with the error text (a full stop
// added when it has none), the application's title as caption and the error icon. Errors
// that end a run, escape a handler or escape start-up all end here. And the notes box,
// which lists what a run noticed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/seams.h"
#include "run/driver.h"

namespace chordwright::app {

inline constexpr const char* kApplicationTitle = "Chordwright Program";
inline constexpr const char* kNotesCaption = "Notes on the Conversion";

// `text` for a message box: control characters written as \x1b, direction and line-breaking
// format characters as \u202e, so that the box shows what is there and nothing else.
QString Shown(std::string_view text);
// A source line for a message box: Shown, and cut with an ellipsis when very long.
QString QuotedLine(std::string_view line);

// The report for `text`; `place`, when known, says which source line the run was on, and
// `error`, when the engine raised one, what the user can do about its cause: the text, then
// "Line N: <the line as loaded>", then the cause and the remedy in words.
Message ErrorReport(std::string_view text, const std::optional<ErrorPlace>& place = std::nullopt,
                    const ConversionError* error = nullptr);

void ShowErrorReport(const WindowSeams& seams, QWidget* parent, std::string_view text,
                     const std::optional<ErrorPlace>& place = std::nullopt,
                     const ConversionError* error = nullptr);

// The notes of a run, every line whole, for a box that scrolls: the unknown-codes summary
// first, when there are any, then the codes passed through as written, then the notes one
// kind a line (NoteLinesOf): a single note with its line ("line 12: arc ends 0.0050 mm off
// its circle"), several with their lines ("37 arcs end up to 0.0021 mm off their circle:
// lines 12-418").
Message NotesReport(const std::vector<UnknownCodeUse>& unknownCodes,
                    const std::vector<PassedThroughUse>& passedThrough, const std::vector<Note>& notes);

}  // namespace chordwright::app
