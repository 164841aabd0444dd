// The whole modal machine state of one conversion run, created fresh for every run.
// Lengths are millimetres, feeds mm/min, times seconds, the angle limit radians.
// The rotary axes A, B and C stay in the program's own units and are never scaled.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/arc_notes.h"
#include "conversion/arc_plane.h"
#include "conversion/error_causes.h"
#include "conversion/run_settings.h"

namespace chordwright {

struct MoveObserver;  // conversion/move_observer.h

struct ConversionState {
  RunSettings Run;  // fixed for the run

  // 999.0 on every axis stands for a position not known yet; to the output it is an
  // ordinary number (the first move writes every axis it names).
  double PosX = 999.0, PosY = 999.0, PosZ = 999.0;  // G0 G1 G2 G3 end points
  double PosA = 999.0, PosB = 999.0, PosC = 999.0;
  // Whether the program has set each axis: a move sets the axes it names. For the running
  // time and the preview an axis not set starts a move where the move ends it, so it adds
  // no length and nothing is drawn along it.
  bool SetX = false, SetY = false, SetZ = false;
  bool SetA = false, SetB = false, SetC = false;
  // Axes a code has made unknown (an offset only the controller knows, a G53 move): in every
  // reading the next move writes them and no arc starts from them. Bit i for axis i of A B C
  // X Y Z (kAxisA ... kAxisZ).
  unsigned LostAxes = 0;

  // The offsets the program has given, by axis A B C X Y Z (mm; A, B, C in program units),
  // so that the position stays in the program's current coordinates when they change. An
  // offset is not known until the program sets it: the controller keeps its own.
  struct AxisOffsets {
    std::array<double, 6> Value{};
    std::array<bool, 6> Known{};
  };
  AxisOffsets LocalOffset;       // G52 or G92 in force
  AxisOffsets SavedLocalOffset;  // what G92.3 brings back
  std::array<AxisOffsets, 9> SystemOffset;    // G54 ... G59.3, G10 L2 P1 ... P9
  std::array<bool, 9> SystemUnrotated{};      // its G10 R is known to be 0
  int ActiveSystem = 0;                       // 1 (G54) ... 9 (G59.3); 0 not known

  double FeedRate = 100.0;   // F; G1/G2/G3 lines with F. Timing of G1 moves and arcs
  double RapidRate = 100.0;  // only raised: top-level F, straight-move rates. Timing of G0

  // The extruder axis E (standard reading): taken by G0 G1 G2 G3 and G92, never scaled by
  // G91, absolute (M82, the start) or relative (M83).
  double PosE = 0.0;
  bool RelativeE = false;

  ArcPlane Plane = ArcPlane::XY;      // G17 G18 G19
  bool InchUnits = false;             // G20 G70 set, G21 G71 clear
  bool Incremental = false;           // G91 set, G90 clear
  bool IncrementalArcCentre = false;  // G91.1 set, G90.1 clear
  bool CutterCompensation = false;    // G41/G42 set, G40 clear
  bool InverseTime = false;           // G93 set, G94 clear: F is 1 over a move's minutes, never converted

  // The modes M70 (or M73) saved, for M72; Saved false when none are (at the start, after M71).
  struct SavedModes {
    bool Saved = false;
    bool InchUnits = false, Incremental = false, IncrementalArcCentre = false, InverseTime = false;
    ArcPlane Plane = ArcPlane::XY;
    double FeedRate = 0.0;
  };
  SavedModes ModeContext;

  double TotalTime = 0.0;        // seconds: timed moves, arcs and top-level P dwells
  std::int64_t ArcsWritten = 0;  // arcs written as segments
  std::int64_t SegmentsWritten = 0;  // their segment lines
  std::int32_t ToolNumber = 0;   // T
  bool UnknownCodeSeen = false;  // zero-size arcs, unknown G and M codes, unknown letters

  // The motion code that a line of bare axis words continues (G0, G1, G2 or G3 as read).
  // Unset at the start and by every G code without a handler.
  bool MotionModeSet = false;
  double MotionMode = 0.0;
  // The motion code in force is one without a handler (G33, G38.2, G76, ...), passed through
  // as written: a line of axis words that continues it passes through too.
  bool MotionPassedThrough = false;

  // Drilling cycles (standard reading): where they retract to, and the words that hold for
  // the later holes of a cycle. Lengths as given: positions, or under G91 increments.
  bool CycleRetractToR = true;  // G99 set (as at the start), G98 clear: to the Z the cycle began at
  double CycleR = 0.0;          // R
  double CycleZ = 0.0;          // Z
  double CycleQ = 0.0;          // Q, the peck depth of G73 and G83
  double CycleP = 0.0;          // P, seconds: the dwell of G82 and G89
  double CycleStartZ = 0.0;     // mm: the Z where the cycles in force began
  // A cycle read but not yet written: its moves go out once the rest of its line has been
  // read, so that a word that refuses the line stops them, and every word of the line (G98 or
  // G99 after the cycle's code, G61 or G64) acts for them.
  struct PendingCycle {
    bool Pending = false;
    std::int32_t Code = 0;
    std::int32_t Repeats = 1;  // L
    double X = 0.0, Y = 0.0;   // mm: the first hole, before the first step
    double StepX = 0.0, StepY = 0.0;  // mm: from hole to hole under G91, 0 otherwise
    double R = 0.0, Bottom = 0.0;     // mm: the R plane and the depth
    double Q = 0.0, P = 0.0;          // mm, seconds
    bool FeedGiven = false;
    double Feed = 0.0;        // mm/min: the cycle line's F
    std::size_t OutAt = 0;    // where in OutLine the moves go: after the words in front of the cycle
  } Cycle;

  // The path control mode (standard reading): LinuxCNC starts in G64 and runs a cycle in G61,
  // restoring the mode after it. ExactPath: G61 is in force; else PathModeWords restore the
  // mode in force ("G64", "G64 P0.0100", "G61.1").
  bool ExactPath = false;
  std::string PathModeWords = "G64";

  ArcNotes Notes;                            // for the user, never output
  std::vector<UnknownCodeUse> UnknownCodes;  // kept as comments, in the order first met; for the user
  std::vector<PassedThroughUse> PassedThrough;  // written as the program has them; for the user
  std::int64_t ArcWordsCutByComment = 0;     // the last line where a comment ended an arc's words

  // Told of every straight move and arc when set (the preview); never changes the output.
  MoveObserver* Moves = nullptr;
};

// Every axis "not set", as at the start: the position is not known again.
inline void UnsetAllAxes(ConversionState& state) {
  state.SetX = state.SetY = state.SetZ = false;
  state.SetA = state.SetB = state.SetC = false;
}

// Axes by index, in the order A B C X Y Z.
enum AxisOrder : std::size_t { kAxisA, kAxisB, kAxisC, kAxisX, kAxisY, kAxisZ };
inline double& PositionOf(ConversionState& s, std::size_t axis) {
  double* const pos[] = {&s.PosA, &s.PosB, &s.PosC, &s.PosX, &s.PosY, &s.PosZ};
  return *pos[axis];
}
inline bool& SetFlagOf(ConversionState& s, std::size_t axis) {
  bool* const set[] = {&s.SetA, &s.SetB, &s.SetC, &s.SetX, &s.SetY, &s.SetZ};
  return *set[axis];
}

// The axis is not known any more, for a reason the program does not give.
inline void LoseAxis(ConversionState& state, std::size_t axis) {
  SetFlagOf(state, axis) = false;
  state.LostAxes |= 1u << axis;
}

// The program's coordinates move by `delta` on the axis: the position follows where both
// it and the change are known, and is lost otherwise.
void ShiftAxis(ConversionState& state, std::size_t axis, bool deltaKnown, double delta);

}  // namespace chordwright
