#include "text/excerpt.h"

#include <algorithm>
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

std::string PrintableMessage(std::string_view message, std::size_t most_word) {
  std::string printable;
  while (!message.empty()) {
    const std::size_t end = std::min(message.find(' '), message.size());
    const std::string_view word = message.substr(0, end);
    const std::string_view kept = word.size() > most_word ? word.substr(0, kExcerptBytes) : word;
    for (const char c : kept) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte < 0x7F) {
        printable += c;
      } else {
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
        printable += escaped;
      }
    }
    if (kept.size() < word.size()) printable += "... (" + std::to_string(word.size()) + " bytes)";
    if (end < message.size()) printable += ' ';
    message.remove_prefix(std::min(end + 1, message.size()));
  }
  return printable;
}

}  // namespace millplan::text
