#include "launch/task_validation.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "launch/cutting_database.h"

namespace millplan {
namespace {

std::string Number(double value) {
  std::ostringstream text;
  text.precision(17);
  text << value;
  return text.str();
}

// The row a value belongs to, for the message: "row nn 17".
struct Row {
  const char* table;
  std::string key;
};

[[noreturn]] void Refuse(const Row& row, const char* column, const std::string& value,
                         const std::string& allowed) {
  throw DataError("table " + std::string(row.table) + ", row " + row.key + ", column " + column +
                  ": value " + value + " lies outside " + allowed);
}

void CheckRange(const Row& row, const char* column, int32_t value, int32_t low, int32_t high) {
  if (value < low || value > high) {
    Refuse(row, column, std::to_string(value),
           std::to_string(low) + " ... " + std::to_string(high));
  }
}

void ValidateTaskRow(const TaskRow& task) {
  const Row row{"tasks", "nn " + std::to_string(task.nn_task)};
  // A log without length has no frustum to measure boards against.
  CheckRange(row, "l", task.l, 1, limits::kMaxLength);
  if (task.checked_zabolon) CheckRange(row, "percent_zabolon", task.percent_zabolon, 1, 100);
  if (task.checked_nuclear) CheckRange(row, "percent_nuclear", task.percent_nuclear, 0, 100);
  CheckRange(row, "dh", task.dh, 0, limits::kMaxCrossAllowance);
  CheckRange(row, "dw", task.dw, 0, limits::kMaxCrossAllowance);
  CheckRange(row, "dl", task.dl, 0, limits::kMaxLengthAllowance);
}

void ValidateSize(const SizeItem& size) {
  // Sizes with a zero dimension or price never reach the context.
  const Row row{"mov", "nn " + std::to_string(size.nn)};
  CheckRange(row, "h", size.h, 1, limits::kMaxCrossSize);
  CheckRange(row, "w", size.w, 1, limits::kMaxCrossSize);
  CheckRange(row, "l", size.l, 1, limits::kMaxLength);
  if (!(size.stoim > 0.0 && size.stoim <= limits::kMaxPrice)) {
    Refuse(row, "stoim", Number(size.stoim), "0 (excluded) ... " + Number(limits::kMaxPrice));
  }
}

void ValidateCircRow(const CircRow& circ) {
  const Row row{"circ", "d_main " + std::to_string(circ.d_main)};
  CheckRange(row, "d_main", circ.d_main, 1, limits::kMaxDiameter);
  CheckRange(row, "d_ext", circ.d_ext, 1, limits::kMaxDiameter);
  // A row's own sapwood diameter holds for any log (280 at 250 mm is sound);
  // bounded like a diameter, so the radial tables stay within memory.
  if (circ.checked_zabolon) CheckRange(row, "mm_zabolon", circ.mm_zabolon, 1, limits::kMaxDiameter);
  if (circ.checked_nuclear) CheckRange(row, "mm_nuclear", circ.mm_nuclear, 0, limits::kMaxDiameter);
}

}  // namespace

void ValidateTaskData(const TaskContext& context) {
  ValidateTaskRow(context.task);
  for (const SizeItem& size : context.sizes) ValidateSize(size);
  for (const SizeItem& size : context.lafet_sizes) ValidateSize(size);
  for (const CircRow& circ : context.circ_rows) ValidateCircRow(circ);
}

void ValidateSettings(const ProgramVariant& /*variant*/, const SettingsRow& settings) {
  const Row row{"parameters1", std::to_string(settings.rowid)};
  // The mirror takes the kerf as stored, not from its spin button.
  CheckRange(row, "w_cutt", settings.w_cutt, 0, limits::kMaxKerf);
}

ControlRange ControlRangeOf(SettingsField field, Method method) {
  switch (field) {
    case SettingsField::kDStart:
    case SettingsField::kDFin:
      return {100, 700};
    case SettingsField::kDepth:
      return {1, method == Method::kBand ? 25 : 99};
    case SettingsField::kWCutt:
      return {0, 15};
    case SettingsField::kLafet:
    case SettingsField::kBoardCenter:
      break;
  }
  return {0, 1};
}

SettingsRow AtControlPositions(Method method, SettingsRow settings) {
  const auto position = [method](SettingsField field, int32_t value) {
    const ControlRange range = ControlRangeOf(field, method);
    return std::clamp(value, range.low, range.high);
  };
  settings.d_start = position(SettingsField::kDStart, settings.d_start);
  settings.d_fin = position(SettingsField::kDFin, settings.d_fin);
  settings.depth = position(SettingsField::kDepth, settings.depth);
  return settings;
}

}  // namespace millplan
