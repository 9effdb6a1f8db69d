#include "launch/launch_arguments.h"

#include <charconv>

namespace millplan {

bool TokenMatches(std::string_view given, std::string_view expected) {
  // Every byte of the expected token is visited whatever the input, so the
  // time taken tells nothing about how much of the token was right.
  unsigned char difference = given.size() == expected.size() ? 0 : 1;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const unsigned char g = i < given.size() ? static_cast<unsigned char>(given[i]) : 0;
    difference |= static_cast<unsigned char>(g ^ static_cast<unsigned char>(expected[i]));
  }
  return difference == 0;
}

std::optional<int32_t> ParseInteger(std::string_view text) {
  // One sign at most: from_chars takes a minus but no plus, so a plus is
  // dropped here, and only when a digit follows ("+-1" is no integer).
  if (text.size() > 1 && text.front() == '+' && text[1] >= '0' && text[1] <= '9') {
    text.remove_prefix(1);
  }
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || ptr != end) return std::nullopt;
  return value;
}

}  // namespace millplan
