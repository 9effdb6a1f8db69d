// A number as a file writes it, read strictly: an optional minus sign, digits,
// and an optional point with digits after it ("12", "-0.5", "4.63"), with
// blanks around it allowed. No plus sign, exponent, hexadecimal, "inf", "nan",
// comma or thousands separator: a file that writes any of these is refused
// rather than read in a way its writer did not mean.
#pragma once

#include <optional>
#include <string_view>

namespace millplan::harvest {

// The value of `text`, or nothing when it is no such number or has more than
// 30 digits (no measure of a log needs them).
std::optional<double> ParseStrictDecimal(std::string_view text);

}  // namespace millplan::harvest
