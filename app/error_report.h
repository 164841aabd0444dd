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

// The report for `text`; `place`, when known, says which source line the run was on, and
// `error`, when the engine raised one, what the user can do about its cause.
Message ErrorReport(std::string_view text, const std::optional<ErrorPlace>& place = std::nullopt,
                    const ConversionError* error = nullptr);

void ShowErrorReport(const WindowSeams& seams, QWidget* parent, std::string_view text,
                     const std::optional<ErrorPlace>& place = std::nullopt,
                     const ConversionError* error = nullptr);

}  // namespace chordwright::app
