#include "harvest/strict_number.h"

#include <charconv>
#include <cstddef>

namespace millplan::harvest {
namespace {

constexpr std::size_t kMostDigits = 30;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

// Digits from `pos`; how many.
std::size_t DigitRun(std::string_view text, std::size_t pos) {
  std::size_t end = pos;
  while (end < text.size() && IsDigit(text[end])) ++end;
  return end - pos;
}

}  // namespace

std::optional<double> ParseStrictDecimal(std::string_view text) {
  text = TrimBlanks(text);
  if (text.size() > kMostDigits + 2) return std::nullopt;
  std::size_t pos = text.starts_with('-') ? 1 : 0;
  const std::size_t whole = DigitRun(text, pos);
  if (whole == 0) return std::nullopt;
  pos += whole;
  if (pos < text.size() && text[pos] == '.') {
    const std::size_t fraction = DigitRun(text, pos + 1);
    if (fraction == 0) return std::nullopt;
    pos += 1 + fraction;
  }
  if (pos != text.size()) return std::nullopt;
  double value = 0.0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value == 0.0 ? 0.0 : value;  // no -0
}

}  // namespace millplan::harvest
