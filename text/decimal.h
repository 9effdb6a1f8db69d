// Numbers from outside (options, saw files, CSV fields) are written in
// decimal and nothing else: one optional sign, digits with at most one
// decimal point, and an optional exponent (e or E, an optional sign, digits).
// No spaces, no hexadecimal (0x10, 0x1p3), no octal reading of a leading
// zero, no inf or nan: a number a planner did not mean is refused, not read.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace millplan::text {

// `text` as a double, nullopt when it is not a decimal number. A number beyond
// the range of a double comes back as +-infinity and one too small as +-0, so
// that the caller's range check names it as above or below its bounds.
std::optional<double> DecimalNumber(std::string_view text);

// `text` as a whole number (a sign and digits only, no point, no exponent),
// nullopt when it is none. Beyond 64 bits it comes back as the int64 end of
// its sign, for the caller's range check to refuse.
std::optional<int64_t> WholeDecimal(std::string_view text);

}  // namespace millplan::text
