/*
 * Adds the time of moves, arcs and dwells to state.TotalTime in seconds and writes such a total as
 * text. Feeds count by the minute, hence the factor 60: 100 mm at 600 mm/min adds 10 seconds.
 */
#include "conversion/running_time.h"

#include <cmath>

#include "conversion/checked_math.h"
#include "conversion/number_text.h"

namespace chordwright {

void AddStraightMoveTime(ConversionState& state, double linearDistance, double rotaryDistance,
                         double feed) {
  double moveTime = Div(Mul(linearDistance, 60.0), feed);
  // The longer travel's time replaces the other and is not added to it: 30 linear and 90 rotary at
  // 600 take 9 seconds, not 12.
  if (rotaryDistance > linearDistance) moveTime = Div(Mul(rotaryDistance, 60.0), feed);
  state.TotalTime = Add(state.TotalTime, moveTime);
}

void AddArcTime(ConversionState& state, double arcLength, double feed, bool startSetInPlane) {
  const double arcTime = Div(Mul(arcLength, 60.0), feed);
  if (startSetInPlane) state.TotalTime = Add(state.TotalTime, arcTime);
}

void AddInverseTimeMove(ConversionState& state, double feed) {
  state.TotalTime = Add(state.TotalTime, Div(60.0, feed));
}

void AddDwellTime(ConversionState& state, double milliseconds) {
  state.TotalTime = Add(state.TotalTime, Mul(milliseconds, 0.001));
}

std::string RunningTimeText(double totalSeconds) {
  // Each larger unit is taken out whole and the rest handed on: 3725.5 gives 1 hour, leaves 125.5,
  // then 2 minutes and 5.5 seconds.
  const double hours = std::trunc(Div(totalSeconds, 3600.0));
  const double remainder = Sub(totalSeconds, Mul(hours, 3600.0));
  const double minutes = std::trunc(Div(remainder, 60.0));
  const double seconds = Sub(remainder, Mul(minutes, 60.0));
  std::string line;
  if (hours > 0) {
    AppendNumberText(line, hours);
    line += " Hours, ";
  }
  if (minutes > 0) {
    AppendNumberText(line, minutes);
    line += " Minutes, ";
  }
  AppendFixedText(line, seconds, 2);
  line += " Seconds";
  return line;
}

std::string RunningTimeLine(double totalSeconds) {
  return "(Total Running Time minimum = " + RunningTimeText(totalSeconds) + ". )";
}

}  // namespace chordwright
