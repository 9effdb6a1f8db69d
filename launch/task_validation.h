// The one check of the task's values before a run: every value that no
// sawmill has, and for which the tables give no meaning of their own, is
// refused with a DataError naming the table, the row and the column. Values
// the tables do define stay accepted: a size with a zero dimension or price is
// skipped by the size query, NULL reads as 0, a core of 0 means no core.
//
// The ranges keep the optimisers' arithmetic inside 32 bits and their loops
// finite; README.md lists them in one table.
#pragma once

#include <cstdint>

#include "launch/program_variant.h"
#include "launch/task_context.h"

namespace millplan {

struct SettingsRow;

// Inclusive limits, millimetres unless stated.
namespace limits {
inline constexpr int32_t kMaxCrossSize = 1000;     // board thickness and width
inline constexpr int32_t kMaxLength = 20000;        // board and log length
inline constexpr int32_t kMaxDiameter = 3000;       // d_main, d_ext, sapwood, core, d_start, d_fin
inline constexpr int32_t kMaxCrossAllowance = 1000;  // dh, dw
inline constexpr int32_t kMaxLengthAllowance = 20000;  // dl
inline constexpr double kMaxPrice = 1e7;            // its price code x 100 stays within 32 bits
inline constexpr int32_t kMaxKerf = 100;
inline constexpr int32_t kMaxDepth = 99;
}  // namespace limits

// The task row, its sizes and its diameters as the context holds them.
void ValidateTaskData(const TaskContext& context);

// The settings row: diameters, depth, kerf, and the method's flag.
void ValidateSettings(const ProgramVariant& variant, const SettingsRow& settings);

}  // namespace millplan
