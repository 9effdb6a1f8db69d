// A number of a yard file: the one decimal reader of numbers from outside
// (text/decimal.h: a sign, digits, one point, an exponent; no hexadecimal,
// inf or nan), with the blanks XML and CSV put around a figure allowed, and
// finite only, so that a figure beyond a double is no number rather than a
// measure out of range.
#pragma once

#include <optional>
#include <string_view>

namespace millplan::harvest {

// The value of `text`, or nothing when it is no such number.
std::optional<double> ParseStrictDecimal(std::string_view text);

}  // namespace millplan::harvest
