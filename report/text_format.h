// Number formatting for the report's texts.
#pragma once

#include <cstddef>
#include <string>

namespace millplan::report {

// v with exactly `digits` decimals ("1.50"), rounded as a spreadsheet shows
// it (text/decimal_figure.h): the same figure reads the same everywhere.
std::string Fixed(double v, int digits);

// A half-millimetre coordinate in mm: "12", "-3.5"; trailing zeros dropped.
std::string Millimetres(double v);

// text with &, <, > and " written as entities, for SVG and HTML text and attributes.
std::string EscapeMarkup(const std::string& text);

// The unit every figure of value (value, log cost, profit, gain, bound) is
// labelled with: the task's prices are per m³ of board and name no currency.
inline constexpr char kValueUnit[] = "price × m³";
// Characters of kValueUnit as shown, and so the most a currency may have.
inline constexpr size_t kValueUnitCharacters = 10;

// `text` with every kValueUnit written as `currency` ("EUR"); unchanged when
// the currency is empty. keep_width, for a terminal's table (cells apart by
// two spaces or more, words of a header by one): each header naming the unit
// keeps its width, spaces put before it, so that its column and the columns
// after it stay in place (a currency longer than the unit is written as it is).
std::string InCurrency(const std::string& text, const std::string& currency,
                       bool keep_width = false);

}  // namespace millplan::report
