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

#include "launch/cutting_database.h"
#include "launch/program_variant.h"
#include "launch/task_context.h"

namespace millplan {

// Inclusive limits, millimetres unless stated.
namespace limits {
inline constexpr int32_t kMaxCrossSize = 1000;       // board thickness and width
inline constexpr int32_t kMaxLength = 20000;         // board and log length
inline constexpr int32_t kMaxDiameter = 3000;        // d_main, d_ext, sapwood, core, d_start, d_fin
inline constexpr int32_t kMaxCrossAllowance = 1000;  // dh, dw
inline constexpr int32_t kMaxLengthAllowance = 20000;  // dl
inline constexpr double kMaxPrice = 1e7;               // its price code x 100 stays within 32 bits
inline constexpr int32_t kMaxKerf = 100;  // a stored kerf runs as stored, past the control's 15
}  // namespace limits

// The task row, its sizes and its diameters as the context holds them.
void ValidateTaskData(const TaskContext& context);

// The settings row, as far as a run uses its values raw: the kerf. The start
// and finish diameter and the number of options are taken as the window's
// spin buttons hold them (AtControlPositions), so any number serves.
void ValidateSettings(const ProgramVariant& variant, const SettingsRow& settings);

// The range of the window's control for a settings field: diameters 100 ...
// 700, options 1 ... 25 (band saws) or 1 ... 99 (radial method), kerf 0 ... 15,
// flags 0 ... 1.
struct ControlRange {
  int32_t low = 0;
  int32_t high = 0;
};
ControlRange ControlRangeOf(SettingsField field, Method method);

// The settings with the start and finish diameter and the number of options
// moved into their controls' ranges, as the spin buttons show a stored value.
SettingsRow AtControlPositions(Method method, SettingsRow settings);

}  // namespace millplan
