#include "yard/log_classes.h"

#include <cmath>
#include <optional>

namespace millplan::yard {

std::string ApartText(Apart reason) {
  switch (reason) {
    case Apart::kOtherProduct:
      return "another product (pulpwood, energy wood)";
    case Apart::kShorterThanTask:
      return "shorter than the task's length";
    case Apart::kNoSmallEnd:
      return "no small end under bark in its file";
    case Apart::kBelowClasses:
      return "small end below the task's smallest diameter";
    case Apart::kBetweenClasses:
      return "small end between the task's diameters (a gap in them)";
    case Apart::kAboveClasses:
      return "small end above the task's largest diameter";
    case Apart::kClassWithoutOptions:
      return "a class without options to saw";
  }
  return "";
}

int32_t ClassedYard::classed() const {
  int32_t count = 0;
  for (const auto& [d_main, logs] : classes) count += static_cast<int32_t>(logs.size());
  return count;
}

int32_t ClassedYard::kept_apart() const {
  int32_t count = 0;
  for (const auto& [reason, logs] : apart) count += static_cast<int32_t>(logs.size());
  return count;
}

ClassedYard ClassLogs(const std::vector<harvest::YardLog>& logs,
                      const std::set<int32_t>& task_diameters,
                      const std::set<int32_t>& with_options, int32_t task_length_mm) {
  ClassedYard yard;
  for (const harvest::YardLog& log : logs) {
    const auto apart = [&](Apart reason) { yard.apart[reason].push_back(&log); };
    if (log.kind == harvest::ProductKind::kOther) {
      apart(Apart::kOtherProduct);
      continue;
    }
    if (log.length_mm < task_length_mm) {
      apart(Apart::kShorterThanTask);
      continue;
    }
    const std::optional<double> small_end = harvest::SmallEndUnderBark(log);
    if (!small_end) {
      apart(Apart::kNoSmallEnd);
      continue;
    }
    // The largest diameter of the task at or below the small end.
    auto at_or_above = task_diameters.upper_bound(static_cast<int32_t>(std::floor(*small_end)));
    if (task_diameters.empty() || at_or_above == task_diameters.begin()) {
      apart(Apart::kBelowClasses);
      continue;
    }
    const int32_t d_main = *std::prev(at_or_above);
    if (*small_end >= d_main + kClassWidthMm) {
      apart(at_or_above == task_diameters.end() ? Apart::kAboveClasses : Apart::kBetweenClasses);
      continue;
    }
    if (!with_options.contains(d_main)) {
      apart(Apart::kClassWithoutOptions);
      continue;
    }
    yard.classes[d_main].push_back({&log, d_main, *small_end});
  }
  return yard;
}

}  // namespace millplan::yard
