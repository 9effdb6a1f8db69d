#include "report/text_format.h"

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
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace millplan::report
