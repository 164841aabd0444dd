// Number reading and the two number-to-text forms used in every output line.
//
// The decimal separator is always "." in reading and writing, whatever the locale.
//
// NumberOrDefault(text, default): never fails.
//   ""        -> default        "12"    -> 12          "-.5"   -> -0.5
//   "1E"      -> 1              "."     -> 0           " +3 "  -> 3
//   "abc"     -> default        "1.2.3" -> default     "3mm"   -> 3  (filtered)
//   "G1"      -> 1 (filtered)   "0,5"   -> 5 (filtered)
//   "1e400"   -> default (too large for a double does not read, even filtered)
//   "1e-400"  -> 0 (too small reads as zero)
//   Accepted form: spaces, optional sign, digits, optional "." and digits (at least
//   one digit or the "."), optional E/e with optional sign and digits (possibly none),
//   spaces. Otherwise the characters of "1234567890.eE+-" are kept in order and
//   read by the same rule; otherwise the default.
//
// NumberText(x): general form, 15 significant digits, rounded once from the exact
// binary value, halves away from zero; no trailing zeros; never "-0".
//   10 -> "10"   2.5 -> "2.5"   1/3 -> "0.333333333333333"   0.0001 -> "0.0001"
//   0.00001 -> "1E-5"   -0.000012 -> "-1.2E-5"   1e15 -> "1E15"   1e14 -> "100000000000000"
//   Fixed form while the decimal exponent E (x = 0.d1d2... x 10^E) is in -3..15,
//   scientific "d1.d2...E<exp>" otherwise.
//
// FixedText(x, d): exactly d decimals, rounded once from the exact binary value at the
// d-th decimal or at the 15th significant digit, whichever is coarser, halves away
// from zero; |x| >= 1e15 falls back to NumberText; never "-0.0000".
//   FixedText(0.1, 4) -> "0.1000"      FixedText(1, 4) -> "1.0000"
//   FixedText(0.125, 2) -> "0.13"      (an exact tie goes away from zero)
//   FixedText(2.5, 0) -> "3"           FixedText(-0.00004, 4) -> "0.0000"
//   FixedText(0.00015, 4) -> "0.0001"  (that double lies just below the half)
//   The cap uses E of x itself, so 999999999999999.9 with 4 decimals rounds at the
//   units to "1000000000000000.0000". A negative count of decimals counts as 0.
//
// Non-finite values never reach these forms; they are written "inf", "-inf", "nan".
// Reading may give -0.0 (from "-0", "-." or a negative underflow); both writing forms
// print it without a sign. The writing forms allocate nothing beyond growing `out`.
#pragma once

#include <string>
#include <string_view>

namespace chordwright {

double NumberOrDefault(std::string_view text, double fallback);
// The same for the words of a program: a text that reads, whole or filtered, as a number
// too large for a double ends the run with "Floating point overflow" (ConversionError).
double NumberOrDefaultChecked(std::string_view text, double fallback);

// Appending forms: the hot path writes straight into the output buffer.
void AppendNumberText(std::string& out, double x);
void AppendFixedText(std::string& out, double x, int decimals);
// Writes FixedText(x, decimals) at `out`, which has room for 48 + decimals characters;
// returns the end of what it wrote.
char* WriteFixedText(char* out, double x, int decimals);

std::string NumberText(double x);
std::string FixedText(double x, int decimals);

}  // namespace chordwright
