#include "harvest/yard_log.h"

#include <algorithm>
#include <cctype>

namespace millplan::harvest {
namespace {

constexpr std::size_t kMostCleanNameBytes = 60;

// How many bytes the UTF-8 sequence that `lead` begins holds; 0 for a byte
// that begins none.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 0x6) return 2;
  if ((lead >> 4) == 0xE) return 3;
  if ((lead >> 3) == 0x1E) return 4;
  return 0;
}

}  // namespace

std::string CleanName(std::string_view name) {
  std::string clean;
  for (std::size_t i = 0; i < name.size() && clean.size() < kMostCleanNameBytes;) {
    const auto byte = static_cast<unsigned char>(name[i]);
    const std::size_t run = Utf8Length(byte);
    bool valid = run > 0 && i + run <= name.size();
    for (std::size_t k = 1; valid && k < run; ++k) {
      valid = (static_cast<unsigned char>(name[i + k]) >> 6) == 2;
    }
    if (!valid || (run == 1 && (byte < 0x20 || byte == 0x7F))) {
      clean += '?';
      ++i;
      continue;
    }
    clean.append(name.substr(i, run));
    i += run;
  }
  const std::size_t begin = clean.find_first_not_of(' ');
  return begin == std::string::npos ? ""
                                    : clean.substr(begin, clean.find_last_not_of(' ') - begin + 1);
}

LogFileError::LogFileError(const std::string& file, const std::string& where,
                           const std::string& problem)
    : std::runtime_error(file + (where.empty() ? "" : ": " + where) + ": " + problem) {}

std::optional<double> SmallEndUnderBark(const YardLog& log) {
  if (log.diameters.top_ub) return log.diameters.top_ub;
  if (!log.profile.empty() && !log.profile_over_bark) return log.profile.back().d_mm;
  return std::nullopt;
}

bool NamesOtherWood(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"pulp", "massa", "kuitu", "energ", "fuel", "brenn"}) {
    if (lower.find(word) != std::string::npos) return true;
  }
  return false;
}

}  // namespace millplan::harvest
