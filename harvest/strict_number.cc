#include "harvest/strict_number.h"

#include <cmath>

#include "text/decimal.h"

namespace millplan::harvest {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<double> ParseStrictDecimal(std::string_view text) {
  const std::optional<double> value = text::DecimalNumber(TrimBlanks(text));
  if (!value || !std::isfinite(*value)) return std::nullopt;
  return *value == 0.0 ? 0.0 : *value;  // no -0
}

}  // namespace millplan::harvest
