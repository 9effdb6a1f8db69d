#include "report/text_format.h"

#include <algorithm>
#include <cstdio>

#include "text/decimal_figure.h"

namespace millplan::report {

std::string Fixed(double v, int digits) { return text::FixedDecimals(v, digits); }

std::string Millimetres(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.6g", v + 0.0);  // + 0.0: no "-0"
  return text;
}

std::string EscapeMarkup(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

// Where the header that ends `text` begins: after its line's last gap of two
// spaces, or at the line's start.
size_t HeaderStart(const std::string& text) {
  const size_t line = text.rfind('\n');
  const size_t start = line == std::string::npos ? 0 : line + 1;
  const size_t gap = text.rfind("  ");
  return gap != std::string::npos && gap + 2 > start ? gap + 2 : start;
}

}  // namespace

std::string InCurrency(const std::string& text, const std::string& currency, bool keep_width) {
  if (currency.empty()) return text;
  const size_t shown =
      static_cast<size_t>(std::count_if(currency.begin(), currency.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      }));
  const size_t pad = keep_width && shown < kValueUnitCharacters ? kValueUnitCharacters - shown : 0;
  const std::string unit = kValueUnit;
  std::string out;
  size_t at = 0;
  for (size_t found; (found = text.find(unit, at)) != std::string::npos; at = found + unit.size()) {
    out.append(text, at, found - at);
    if (pad > 0) out.insert(HeaderStart(out), pad, ' ');
    out.append(currency);
  }
  return out.append(text, at, std::string::npos);
}

}  // namespace millplan::report
