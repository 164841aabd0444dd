// The application's default error report: a message box with the error text (a full stop
// added when it has none), the application's title as caption and the error icon. Errors
// that end a run, escape a handler or escape start-up all end here.
#pragma once

#include <optional>
#include <string_view>

#include "app/seams.h"
#include "conversion/driver.h"

namespace chordwright::app {

inline constexpr const char* kApplicationTitle = "Chordwright Program";

// What the user can do about an error's cause, in the window's words (its Details); empty
// when there is nothing to add.
QString WindowRemedy(ErrorCause cause);

// The report for `text`; `place`, when known, says which source line the run was on, and
// `cause` what the user can do about it.
Message ErrorReport(std::string_view text, const std::optional<ErrorPlace>& place = std::nullopt,
                    ErrorCause cause = ErrorCause::None);

void ShowErrorReport(const WindowSeams& seams, QWidget* parent, std::string_view text,
                     const std::optional<ErrorPlace>& place = std::nullopt,
                     ErrorCause cause = ErrorCause::None);

}  // namespace chordwright::app
