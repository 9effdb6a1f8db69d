#include "launch/launch_arguments.h"

#include <limits>

#include "text/decimal.h"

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
  // The decimal reader every number from outside goes through: one sign at
  // most ("+-1" is no integer), digits only.
  const std::optional<int64_t> value = text::WholeDecimal(text);
  if (!value || *value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(*value);
}

}  // namespace millplan
