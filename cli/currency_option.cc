// `--currency` of run, render, compare and plan: what the task's prices are
// in, named in every header of value in place of the unit "price × m³".
#include <cstddef>
#include <string>

#include "cli/commands.h"
#include "report/text_format.h"

namespace millplan::cli {
namespace {

// Characters that have a meaning in the pages, the CSV files or a spreadsheet's
// page header, and so no place in a currency's name.
bool IsMarkupOrSeparator(unsigned char c) {
  switch (c) {
    case '<':
    case '>':
    case '&':
    case '"':
    case '\'':
    case '\\':
    case ',':
    case ';':
      return true;
    default:
      return false;
  }
}

// The length of the UTF-8 sequence that starts with `lead`, 0 when no sequence starts so.
size_t SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Why `text` cannot name a currency, or "" when it can: 1 to 10 characters of
// UTF-8, printable, without markup or separators, no space at either end.
std::string CurrencyRefusal(const std::string& text) {
  if (text.empty()) return "is empty";
  if (text.front() == ' ' || text.back() == ' ') return "begins or ends with a space";
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++characters) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = SequenceLength(lead);
    if (length == 0 || i + length > text.size()) return "is not UTF-8";
    for (size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return "is not UTF-8";
    }
    // Overlong or out-of-range forms of three and four bytes, and surrogates.
    const auto second = static_cast<unsigned char>(length > 1 ? text[i + 1] : 0);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
      return "is not UTF-8";
    }
    // C0 and C1 control characters and DEL.
    if (lead < 0x20 || lead == 0x7F || (lead == 0xC2 && second < 0xA0)) {
      return "holds a control character";
    }
    if (IsMarkupOrSeparator(lead)) return "holds one of < > & \" ' \\ , ;";
    i += length;
  }
  if (characters > report::kValueUnitCharacters) {
    return "is longer than " + std::to_string(report::kValueUnitCharacters) + " characters";
  }
  return "";
}

}  // namespace

void AddCurrencyOption(CLI::App& command, std::string& currency) {
  command
      .add_option("--currency", currency,
                  "What the task's prices are in (EUR, USD, руб.): named in every header of "
                  "value, log cost and profit; default: the unit \"price × m³\"")
      ->check(CLI::Validator(
          [](std::string& text) {
            const std::string refusal = CurrencyRefusal(text);
            return refusal.empty() ? refusal : "the currency " + refusal;
          },
          "TEXT"));
}

}  // namespace millplan::cli
