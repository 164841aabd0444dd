// A run with its toolpath recorded for the preview: with the conversion and its saving
// (RunConversion), or alone without writing a program; the notes' and the error's lines
// marked and the legend's figures filled; the picture written as SVG or PNG.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "preview/drawing.h"
#include "preview/preview_options.h"
#include "preview/toolpath.h"
#include "run/driver.h"

namespace chordwright::preview {

enum class PreviewFormat { Svg, Png };

// By the file name's extension, in any case: ".svg" or ".png".
std::optional<PreviewFormat> PreviewFormatOf(std::string_view fileName);

// How a recorded run ended.
struct RecordedRun {
  RunOutcome Outcome = RunOutcome::Failed;
  std::string ErrorText;  // when Failed
  std::optional<ErrorPlace> Place;
  std::optional<ConversionError> Error;      // when Failed by the engine: its cause
  std::vector<UnknownCodeUse> UnknownCodes;  // kept as comments
  std::vector<PassedThroughUse> PassedThrough;  // written as the program has them
  std::vector<Note> Notes;                   // the notes on the program
  RunFigures Figures;                        // what a run converted to the end did
};

// Converts loaded source lines into `path` without writing anything, as RecordProgram does.
// Errors of the progress sink (a cancelled preview) are let out.
RecordedRun RecordLines(LineSource& source, const ConversionSettings& settings, Toolpath& path,
                        ProgressSink* progress = nullptr);
RecordedRun RecordLines(const std::vector<std::string_view>& sourceLines, const ConversionSettings& settings,
                        Toolpath& path, ProgressSink* progress = nullptr);

// Converts the program at `inputPath` into `path` without writing anything: the toolpath,
// its notes and error marked, its legend filled. Progress goes to `progress` when given.
RecordedRun RecordProgram(const std::string& inputPath, const ConversionSettings& settings, Toolpath& path,
                          ProgressSink* progress = nullptr);

// The whole command-line run with a preview: RunConversion with the toolpath recorded, or
// (PreviewOptions::Only) RecordProgram with its outcome told to `frontEnd` as a conversion
// would tell it. `path` receives the toolpath ready to draw.
RunOutcome RunWithPreview(FrontEnd& frontEnd, const ConversionRequest& request, const PreviewOptions& options,
                          Toolpath& path);

// Writes the picture: SVG directly, PNG through Qt's painter (with an offscreen
// QGuiApplication made for the purpose when there is none). False when it cannot be written.
bool WritePreview(const Toolpath& path, const PreviewOptions& options);

}  // namespace chordwright::preview
