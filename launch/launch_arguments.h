// The host's start: monitor index, task number and launch token. A start that
// does not match is refused without a word.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace millplan {

struct LaunchArguments {
  int32_t monitor_index = 0;
  int32_t nn_task = 0;
};

// Compares the whole texts, case-sensitively, in time that does not depend on
// where they first differ.
bool TokenMatches(std::string_view given, std::string_view expected);

// Parses a whole decimal integer (optional sign); nothing for any other text.
std::optional<int32_t> ParseInteger(std::string_view text);

}  // namespace millplan
