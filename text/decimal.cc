#include "text/decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace millplan::text {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits from `at` on; `at` ends after them.
std::string_view DigitsFrom(std::string_view text, std::size_t& at) {
  const std::size_t begin = at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  return text.substr(begin, at - begin);
}

// Whether `text` keeps to the rule of the header; `negative` tells its sign.
bool KeepsToTheRule(std::string_view text, bool& negative) {
  std::size_t at = 0;
  negative = !text.empty() && text[0] == '-';
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) ++at;
  const std::size_t whole = DigitsFrom(text, at).size();
  std::size_t fraction = 0;
  if (at < text.size() && text[at] == '.') fraction = DigitsFrom(text, ++at).size();
  if (whole + fraction == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    if (DigitsFrom(text, at).empty()) return false;
  }
  return at == text.size();
}

// Whether a decimal that a double cannot hold lies beyond its largest number
// rather than below its smallest: the power of ten of its first nonzero digit
// and its exponent sum far above or far below 0 (about 309 or -323).
bool BeyondTheLargest(std::string_view text) {
  const std::size_t e = std::min(text.find_first_of("eE"), text.size());
  const std::string_view mantissa = text.substr(0, e);
  const auto point = static_cast<int64_t>(std::min(mantissa.find('.'), mantissa.size()));
  const auto first = static_cast<int64_t>(mantissa.find_first_of("123456789"));
  const int64_t place = first < point ? point - first : -(first - point - 1);
  int64_t exponent = 0;
  std::size_t at = e + 1;
  const bool down = at < text.size() && text[at] == '-';
  if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
  for (; at < text.size(); ++at) {
    exponent = std::min<int64_t>(exponent * 10 + (text[at] - '0'), 1'000'000'000);
  }
  return place + (down ? -exponent : exponent) > 0;
}

}  // namespace

std::optional<double> DecimalNumber(std::string_view text) {
  bool negative = false;
  if (!KeepsToTheRule(text, negative)) return std::nullopt;
  const std::string_view unsigned_text = text[0] == '-' || text[0] == '+' ? text.substr(1) : text;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), value);
  if (error == std::errc::result_out_of_range) {
    value = BeyondTheLargest(text) ? std::numeric_limits<double>::infinity() : 0.0;
  } else if (error != std::errc() || end != unsigned_text.data() + unsigned_text.size()) {
    return std::nullopt;  // the rule above admits nothing from_chars refuses
  }
  return negative ? -value : value;
}

std::optional<int64_t> WholeDecimal(std::string_view text) {
  bool negative = false;
  if (!KeepsToTheRule(text, negative)) return std::nullopt;
  const std::string_view digits = text[0] == '-' || text[0] == '+' ? text.substr(1) : text;
  for (const char c : digits) {
    if (!IsDigit(c)) return std::nullopt;
  }
  int64_t value = 0;
  // Read with its sign so that -2^63 fits.
  const std::string_view signed_text = negative ? text : digits;
  const auto [end, error] =
      std::from_chars(signed_text.data(), signed_text.data() + signed_text.size(), value);
  if (error == std::errc::result_out_of_range) {
    return negative ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max();
  }
  return value;
}

}  // namespace millplan::text
