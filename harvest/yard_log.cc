#include "harvest/yard_log.h"

#include <algorithm>
#include <cctype>

namespace millplan::harvest {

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
