// What every refusal of outside input must look like on a terminal: a few
// lines of printable ASCII, whatever the input held.
#pragma once

#include <cstdlib>
#include <string_view>

namespace millplan::fuzz {

// Stops the fuzzer when `message` holds a control character (a line end
// apart), a byte outside ASCII, or more than a screenful of text.
inline void RequireShortPrintable(std::string_view message) {
  if (message.size() > 1000) std::abort();
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\n') || byte >= 0x7F) std::abort();
  }
}

}  // namespace millplan::fuzz
