// The yard's logs in the task's diameter classes. A log is classed by its
// small end under bark, as logs are scaled: into the task's diameter d_main
// where d_main <= small end < d_main + 10 mm (the task's diameters come in
// steps of 10 mm: 247.9 mm is class 240). Every log that is not sawn as a
// log of a class is kept apart with its reason, in this order: another
// product (pulpwood, energy wood), shorter than the task's length, no small
// end under bark in its file, a small end below, between or above the
// task's diameters, a class without options to saw.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harvest/yard_log.h"

namespace millplan::yard {

// The task's classes are this wide, mm: its diameters' step.
inline constexpr int32_t kClassWidthMm = 10;

enum class Apart {
  kOtherProduct,
  kShorterThanTask,
  kNoSmallEnd,
  kBelowClasses,
  kBetweenClasses,
  kAboveClasses,
  kClassWithoutOptions,
};

// Why a log is kept apart, in words.
std::string ApartText(Apart reason);

struct ClassedLog {
  const harvest::YardLog* log = nullptr;
  int32_t d_main = 0;
  double small_end_mm = 0.0;  // under bark
};

struct ClassedYard {
  std::map<int32_t, std::vector<ClassedLog>> classes;  // d_main -> its logs, in the files' order
  std::map<Apart, std::vector<const harvest::YardLog*>> apart;
  int32_t classed() const;
  int32_t kept_apart() const;
};

// `logs` must outlive the result. `task_diameters` are the task's `circ` rows,
// `with_options` those with options to saw, `task_length_mm` its `l`.
ClassedYard ClassLogs(const std::vector<harvest::YardLog>& logs,
                      const std::set<int32_t>& task_diameters,
                      const std::set<int32_t>& with_options, int32_t task_length_mm);

}  // namespace millplan::yard
