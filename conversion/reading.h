// The readings of a program: everything a reading changes, as one record per reading.
// A run chooses its record once (RunSettings::Reading); the word reader, the handlers and
// the driver ask the record, never which reading it is. A new reading is a name below and
// its row in kReadings; its names on the command line, in Data.ini and in the window's
// Reading box come from the row.
#pragma once

#include <cstdint>

#include "conversion/output_form.h"

namespace chordwright {

// How a program is read: Legacy as the converter always has, Standard as RS274 controllers
// do (centres relative to the start, the radius form, XZ arcs seen from +Y, arcs ending at
// the programmed point, blanks between a word's letter and its number). The index of the
// reading's row in kReadings.
enum class ReadingMode : std::uint8_t { Legacy, Standard };

// How an arc's start and end angles are found about its centre.
enum class ArcAngles : std::uint8_t {
  FromFirstAxis,  // the cosine from the first axis, the side from the second: the end where the
                  // start circle meets the end point's first-axis coordinate
  FromBothAxes,   // from the differences of both axes: the start and the programmed end point
};

struct ReadingRules {
  ReadingMode Mode;
  const char* Name;  // in lower case, as the command line takes it; capitalised in Data.ini and the window

  // Words.
  bool SpacesInWords;             // blanks between a word's letter and its number: "X 30.6" is X30.6
  bool CommentsBetweenMoveWords;  // a comment between a move's words does not end them (it is
                                  // written as it is met); else the words after it are not the move's
  bool BlockOrder;                // in a block that runs an arc, F, S, T and M act before the motion,
                                  // and the stopping M words after it (OrderBlock)

  // Arcs.
  bool RadiusWords;                    // R gives an arc's radius, and continues an arc mode
  ArcAngles Angles;                    // the start and end angles
  bool FullCircleOnEqualInEveryPlane;  // an end angle equal to the start: a full circle in every
                                       // plane, or only in XY (else a zero sweep)
  bool XzSeenFromPlusY;                // XZ arcs turn as seen from +Y, against the angle frame
  bool EndsAtProgrammedPoint;          // the last segment ends at the programmed end point, not
                                       // where the angles put it on the start circle
  bool IncrementalArcCentres;          // I, J and K relative to the start until G90.1 (unless the
                                       // user says otherwise)
  bool TurnsWord;                      // P on an arc line is its number of turns (a whole number from 1)
  bool CentreRequired;                 // an arc without I, J, K or R ends the run
  bool SpiralArcs;                     // an end off the start circle within an RS274 controller's
                                       // tolerance is reached by a spiral; past it the run ends

  // The extruder.
  bool ExtruderAxis;  // E on G0 to G3 moves (the position, or the amount after M83), in G92, and
                      // M82 and M83; else an E word is kept as a comment, as any unknown letter
  bool ModeContexts;  // M70 (and M73) save the units, distance, plane, arc-centre and feed modes
                      // and the feed, M72 restores them, M71 forgets them; else M70-M73 are
                      // unknown codes
  // Drilling cycles.
  bool DrillingCycles;  // G73, G81-G83, G85 and G89 written as moves, G80 ends them, G98 and G99
                        // choose their retract; else they are codes without a handler (G98 and
                        // G99 are written as they stand)

  // The program as a whole.
  bool PassThrough;               // a code without a handler is written as the program has it (a G
                                  // code with its line's words, an M code with the rest of its line,
                                  // a letter in place) and the run still succeeds; else it is kept as
                                  // a comment for the user to check. Codes that change how later
                                  // words are read (G7, G16, ...) end the run.
  bool BlockWordsAnywhere;        // G43/G44 take the line's H, G41/G42 its D, G64 its P and Q, and a
                                  // G0/G1 move its G53, wherever they stand on the line
  bool ArcLinesBeginWithCommand;  // an arc line's F goes on its first segment line after G1, and its
                                  // S, T and M words on a line of their own before it
  bool CommentsAsWritten;         // comments exactly as the program has them (no case change, no
                                  // blanks added), no blanks at the ends of lines, and a program
                                  // between % lines keeps them first and last
  const OutputForm* Form;         // how the output is written
};

// By ReadingMode.
inline constexpr ReadingRules kReadings[] = {
    {.Mode = ReadingMode::Legacy,
     .Name = "legacy",
     .SpacesInWords = false,
     .CommentsBetweenMoveWords = false,
     .BlockOrder = false,
     .RadiusWords = false,
     .Angles = ArcAngles::FromFirstAxis,
     .FullCircleOnEqualInEveryPlane = false,
     .XzSeenFromPlusY = false,
     .EndsAtProgrammedPoint = false,
     .IncrementalArcCentres = false,
     .TurnsWord = false,
     .CentreRequired = false,
     .SpiralArcs = false,
     .ExtruderAxis = false,
     .ModeContexts = false,
     .DrillingCycles = false,
     .PassThrough = false,
     .BlockWordsAnywhere = false,
     .ArcLinesBeginWithCommand = false,
     .CommentsAsWritten = false,
     .Form = &kOutputForm},
    {.Mode = ReadingMode::Standard,
     .Name = "standard",
     .SpacesInWords = true,
     .CommentsBetweenMoveWords = true,
     .BlockOrder = true,
     .RadiusWords = true,
     .Angles = ArcAngles::FromBothAxes,
     .FullCircleOnEqualInEveryPlane = true,
     .XzSeenFromPlusY = true,
     .EndsAtProgrammedPoint = true,
     .IncrementalArcCentres = true,
     .TurnsWord = true,
     .CentreRequired = true,
     .SpiralArcs = true,
     .ExtruderAxis = true,
     .ModeContexts = true,
     .DrillingCycles = true,
     .PassThrough = true,
     .BlockWordsAnywhere = true,
     .ArcLinesBeginWithCommand = true,
     .CommentsAsWritten = true,
     .Form = &kCrLfOutputForm},
};

constexpr const ReadingRules& ReadingOf(ReadingMode mode) { return kReadings[static_cast<int>(mode)]; }

constexpr bool RowsInModeOrder() {
  for (int i = 0; i < static_cast<int>(sizeof kReadings / sizeof kReadings[0]); ++i)
    if (static_cast<int>(kReadings[i].Mode) != i) return false;
  return true;
}
static_assert(RowsInModeOrder(), "kReadings is indexed by ReadingMode");

}  // namespace chordwright
