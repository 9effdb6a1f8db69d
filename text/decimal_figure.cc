#include "text/decimal_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace millplan::text {
namespace {

// Adds one to a whole number written in decimal digits.
void AddOneTo(std::string& number) {
  for (auto digit = number.rbegin(); digit != number.rend(); ++digit) {
    if (*digit != '9') {
      ++*digit;
      return;
    }
    *digit = '0';
  }
  number.insert(number.begin(), '1');
}

}  // namespace

std::string FixedDecimals(double figure, int decimals) {
  decimals = std::clamp(decimals, 0, 17);
  if (!std::isfinite(figure)) {
    char text[16];
    std::snprintf(text, sizeof text, "%f", figure);
    return text;
  }
  // "-d.ddddddddddddddde+xx": the 15 significant digits, then the exponent.
  char scientific[40];
  std::snprintf(scientific, sizeof scientific, "%.14e", figure);
  const bool negative = scientific[0] == '-';
  const char* mantissa = scientific + (negative ? 1 : 0);
  const std::string digits = std::string(1, mantissa[0]) + std::string(mantissa + 2, 14);
  const int exponent = std::atoi(mantissa + 17);
  // The figure times 10^decimals, rounded half away from zero: its leading
  // `keep` digits, one more when the next is 5 or above.
  const int keep = exponent + 1 + decimals;
  std::string whole;
  if (keep >= static_cast<int>(digits.size())) {
    whole = digits + std::string(static_cast<size_t>(keep) - digits.size(), '0');
  } else if (keep >= 0) {
    whole = digits.substr(0, static_cast<size_t>(keep));
    if (digits[static_cast<size_t>(keep)] >= '5') AddOneTo(whole);
  }
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  const bool zero = whole.empty();
  if (whole.size() < static_cast<size_t>(decimals) + 1) {
    whole.insert(0, static_cast<size_t>(decimals) + 1 - whole.size(), '0');
  }
  if (decimals > 0) whole.insert(whole.size() - static_cast<size_t>(decimals), 1, '.');
  return (negative && !zero ? "-" : "") + whole;
}

}  // namespace millplan::text
