// Number formatting for the report's texts.
#pragma once

#include <string>

namespace millplan::report {

// v with exactly `digits` decimals ("1.50"), rounded as a spreadsheet shows
// it (text/decimal_figure.h): the same figure reads the same everywhere.
std::string Fixed(double v, int digits);

// A half-millimetre coordinate in mm: "12", "-3.5"; trailing zeros dropped.
std::string Millimetres(double v);

// text with &, <, > and " written as entities, for SVG and HTML text and attributes.
std::string EscapeMarkup(const std::string& text);

}  // namespace millplan::report
