#include "text/excerpt.h"

#include <cstdio>

namespace millplan::text {

std::string Excerpt(std::string_view bytes, std::size_t most) {
  std::string quoted = "\"";
  for (const char c : bytes.substr(0, most)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte >= 0x20 && byte < 0x7F) {
      quoted += c;
    } else {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    }
  }
  quoted += '"';
  if (bytes.size() > most) quoted += "... (" + std::to_string(bytes.size()) + " bytes)";
  return quoted;
}

}  // namespace millplan::text
