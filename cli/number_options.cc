#include "cli/number_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "text/decimal.h"
#include "text/excerpt.h"

namespace millplan::cli {
namespace {

enum class NumberKind { kWhole, kNonNegativeWhole, kReal };

// What CLI11 converts an option's text to, from the type name it shows
// ("INT", "UINT", "FLOAT", followed by its checks).
std::optional<NumberKind> KindOf(const CLI::Option& option) {
  const std::string type = option.get_type_name();
  const std::string base = type.substr(0, type.find(':'));
  if (base == "INT") return NumberKind::kWhole;
  if (base == "UINT") return NumberKind::kNonNegativeWhole;
  if (base == "FLOAT") return NumberKind::kReal;
  return std::nullopt;
}

// Reads `text` as a whole number and writes it back as plain decimal, which
// CLI11 reads as it is (a leading zero no longer reads as octal); every whole
// option holds 32 bits. The refusal, or "" when taken.
std::string HoldWhole(std::string& text, bool non_negative) {
  const std::optional<int64_t> value = text::WholeDecimal(text);
  if (!value) return text::Excerpt(text) + " is not a whole decimal number";
  if (non_negative && *value < 0) return text::Excerpt(text) + " is below 0";
  if (*value < std::numeric_limits<int32_t>::min() ||
      *value > std::numeric_limits<int32_t>::max()) {
    return text::Excerpt(text) + " is beyond 32 bits";
  }
  text = std::to_string(*value);
  return "";
}

// Reads `text` as a number and writes it back as the shortest decimal text
// that CLI11's own conversion (a long double, then a double) reads as the
// same double; 17 digits where the shortest would round the other way.
std::string HoldReal(std::string& text) {
  const std::optional<double> value = text::DecimalNumber(text);
  if (!value) return text::Excerpt(text) + " is not a decimal number";
  if (!std::isfinite(*value)) return text::Excerpt(text) + " is beyond the largest number";
  for (const int digits : {0, 17}) {
    char buffer[40];
    const auto written = digits == 0 ? std::to_chars(buffer, buffer + sizeof buffer, *value)
                                     : std::to_chars(buffer, buffer + sizeof buffer, *value,
                                                     std::chars_format::general, digits);
    const std::string canonical(buffer, written.ptr);
    double back = 0.0;
    if (CLI::detail::lexical_cast(canonical, back) && back == *value) {
      text = canonical;
      return "";
    }
  }
  return "";  // not reached: 17 digits name every double; CLI11 reads the text as given
}

void HoldOption(CLI::Option& option, NumberKind kind) {
  option.transform(CLI::Validator(
      [kind](std::string& text) {
        return kind == NumberKind::kReal ? HoldReal(text)
                                         : HoldWhole(text, kind == NumberKind::kNonNegativeWhole);
      },
      "", "decimal"));
}

}  // namespace

void HoldNumbersToDecimal(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) {
    if (option->get_expected_min() == 0) continue;  // a flag
    if (const std::optional<NumberKind> kind = KindOf(*option)) HoldOption(*option, *kind);
  }
  for (CLI::App* command : app.get_subcommands({})) HoldNumbersToDecimal(*command);
}

}  // namespace millplan::cli
